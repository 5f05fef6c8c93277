// Building the channel table from channels.ini, ch_presets.ini and the
// stored overrides.
#include "ChannelKey.h"
#include "ChannelOverrides.h"
#include "ChannelTable.h"
#include "RetiredFormulas.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Colours.h"
#include "mainapp/common/FileText.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/Units.h"
#include "platform/Paths.h"

#include <QDir>

#include <algorithm>

namespace kv::channels
{

using namespace kv::chart;
using kv::common::kAppSettings;
using kv::common::NextToken;
using kv::common::readNumber;

namespace
{

// Separates the fields of a channel record.
const QString kBar = QStringLiteral("|");
const QString kScale = QStringLiteral("scale");

// Records of a data file: items of its lines, blank ones and, with
// `comments`, those starting with ";" left out. False when it cannot be read.
bool readRecords(const QString &path, bool comments, QStringList &records)
{
    QString text;
    if (path.isEmpty() || !kv::common::readTextFile(path, text))
        return false;
    for (const QString &line : kv::common::splitLines(text))
        for (const QString &item : kv::common::inputItems(line))
            if (!item.trimmed().isEmpty() && !(comments && item.startsWith(u';')))
                records << item;
    return true;
}

// The warning about records left out: the first few of them and how many
// there were in all.
QString refusedRecordsText(const QStringList &refused)
{
    // With 14 refused records, the warning gives the count, the first 10 records, then "... and 4
    // more".
    constexpr qsizetype kShown = 10;
    QString text = QStringLiteral("CHANNELS.INI: %1 records without a channel code 00..FF, or "
                                  "beyond 256 rows, were left out:\n")
                       .arg(refused.size()) +
                   refused.first(std::min(kShown, refused.size())).join(u'\n');
    if (refused.size() > kShown)
        text += QStringLiteral("\n... and %1 more").arg(refused.size() - kShown);
    return text;
}

QString scaleVisibleKey(int row)
{
    // Row 5 gives "scale_visible005".
    return QStringLiteral("scale_visible") + QString::number(row).rightJustified(3, u'0');
}

} // namespace

// Turns a number read from text into the type its item keeps: single for scale and calibration
// items, long for the group, and integer otherwise. Filter and decimals are clamped to their
// ranges, so decimals of -2 become 0.
QVariant itemNumber(CHTYPE item, double value)
{
    switch (item) {
    case chmaxv:
    case chuppb:
    case chlowb:
    case chminzv:
    case chfactor:
    case chloadfactor:
    case chvoltage:
        return kv::common::toSingle(value);
    case chgroup:
        return kv::common::toLong(value);
    case chfilter:
        return kv::common::toInteger(std::clamp(value, 0.0, double(kMaxFilterStages)));
    case chdecs:
        return kv::common::toInteger(std::clamp(value, 0.0, double(kv::common::kMaxDecimals)));
    default:
        return kv::common::toInteger(value);
    }
}

QString overrideKey(int code, const char *suffix)
{
    return hexCode(code) + QLatin1String(suffix);
}

QString ChannelTable::dataFile(const QString &name) const
{
    // A set dataFolder wins; otherwise the platform search looks the name up.
    if (!dataFolder.isEmpty())
        return QDir(dataFolder).filePath(name);
    return QString::fromStdString(kv::platform::findDataFile(name.toStdString()));
}

void ChannelTable::LoadPresets()
{
    // Clearing first means a missing file leaves an empty preset list. Records starting with ";"
    // are kept here because comments is false.
    channel_presets.clear();
    QStringList records;
    if (!readRecords(dataFile(QStringLiteral("ch_presets.ini")), false, records)) {
        app.warning(QStringLiteral("file: CH_PRESETS.INI not found!"));
        return;
    }
    for (const QString &record : records)
        channel_presets.add(record);
}

void ChannelTable::LoadChannels()
{
    // Presets must be loaded before the rows, because loadOverrides looks presets up. If
    // channels.ini is missing, ch_count stays 0 and the EndProgram hook runs.
    LoadPresets();
    app.channels.ch_count = 0;
    // A code the new table lacks has no row, whatever the last table had.
    app.channels.clearRowIndexes();
    QStringList records;
    if (!readRecords(dataFile(QStringLiteral("channels.ini")), true, records)) {
        app.warning(QStringLiteral("file: CHANNELS.INI not found!"));
        kv::common::runHook(hooks.EndProgram);
        return;
    }
    int row = 0;
    QStringList refused;
    for (const QString &record : records) {
        // Records past kKeyCount rows are refused rather than dropped silently. A record that
        // loadRow rejects is refused too, and it takes no row, so the rows stay packed.
        if (row >= kKeyCount) {
            refused << record;
            continue;
        }
        if (loadRow(row, record))
            ++row;
        else
            refused << record;
    }
    app.channels.ch_count = static_cast<i16>(row);
    if (!refused.isEmpty())
        app.warning(refusedRecordsText(refused));
    // The scale ranges use the row indexes that loadRow has just set, so they are loaded after the
    // loop.
    loadScaleRanges();
    for (int r = 0; r < row; ++r) {
        const QString stored = app.store.read(kAppSettings, kScale, scaleVisibleKey(r));
        // With no stored setting, rows 1 to 3 show their scale and all other rows hide it.
        const bool firstScales = r >= 1 && r <= 3;
        app.chart->setGch(static_cast<i16>(r), chscale_visible,
                          stored.isEmpty() ? (firstScales ? 1 : 0)
                                           : kv::common::readInteger(stored));
    }
    // The reload put the table's own factors back; the settings' go on top.
    kv::common::SetChannelFactors(app);
    kv::common::runHook(hooks.NombrarCanalesOBD);
}

void ChannelTable::resetRow(int row)
{
    const auto r = static_cast<i16>(row);
    for (const ItemDefault &d : kReloadDefaults)
        app.chart->setGch(r, d.item, d.value);
    for (i16 i = 0; i < kCalibrationPoints; ++i) {
        app.chart->setVoltageArray(r, i, 0.0f);
        app.chart->setValueArray(r, i, 0.0f);
    }
}

bool ChannelTable::loadRow(int row, QString record)
{
    // The first field must be a hex code from 0 to FF. Otherwise the record is refused before
    // resetRow touches the row.
    const int code = readHexCode(NextToken(record, kBar));
    if (code < 0)
        return false;
    KVView38 &chart = *app.chart;
    const auto r = static_cast<i16>(row);
    const auto number = [&](CHTYPE item, const QString &text) {
        chart.setGch(r, item, itemNumber(item, readNumber(text)));
    };
    resetRow(row);
    chart.setGch(r, chvisible, 0);
    chart.setGch(r, chkey, code);
    chart.setGch(r, chname, NextToken(record, kBar).trimmed());
    const QString unit = NextToken(record, kBar).trimmed();
    // Fields are read in order: name, unit, maxv, minzv, factor, decs, calculated letter, preset,
    // enabled, filter and formula. An empty unit becomes "u" and a zero factor becomes 1.
    chart.setGch(r, chunit, unit.isEmpty() ? QStringLiteral("u") : unit);
    number(chmaxv, NextToken(record, kBar));
    number(chminzv, NextToken(record, kBar));
    const double factor = readNumber(NextToken(record, kBar));
    chart.setGch(r, chfactor, itemNumber(chfactor, factor == 0 ? 1.0 : factor));
    number(chdecs, NextToken(record, kBar));
    const QString letter = NextToken(record, kBar).trimmed();
    // The calculated mark is the letter's byte, and it is 0 for an empty field or a character the
    // codec lacks.
    chart.setGch(r, chcalculated, letter.isEmpty() ? 0 : std::max(keyCode(letter[0]), 0));
    number(chpreset, NextToken(record, kBar));
    number(chenabled, NextToken(record, kBar));
    number(chfilter, NextToken(record, kBar));
    chart.setGch(r, chformula, NextToken(record, kBar));

    QString tableText = record; // what follows the twelfth field
    // The calibration text can be replaced by loadOverrides before it is read.
    loadOverrides(row, code, tableText);
    loadCalibration(row, tableText);

    kv::common::ChannelRows &rows = app.channels;
    // Remembers the rows of well-known codes. If a code appears twice, the later row wins.
    switch (code) {
    case CH_ROLLER:
        rows.ch_idx_roller = r;
        break;
    case CH_ENGINE:
        rows.ch_idx_engine = r;
        break;
    case CH_POWER:
        rows.ch_idx_power = r;
        break;
    case CH_TORQUE:
        rows.ch_idx_torque = r;
        break;
    case 65:
        rows.ch_idx_termo1 = r;
        break;
    case CH_LCELL:
        rows.ch_idx_lcell = r;
        break;
    case 74:
        rows.ch_idx_ana1 = r;
        break;
    default:
        break;
    }
    // The colour is that of test 0 for this row. The view setting is read under "<decimal
    // code>_view", defaulting to -1 for power and torque and " 0" for all other codes.
    chart.setGch(r, chcolor, kv::common::TestChannelColor(app, 0, row));
    const bool shown = code == CH_POWER || code == CH_TORQUE;
    rows.ch_view[static_cast<std::size_t>(code)] = kv::common::readInteger(
        app.store.read(kAppSettings, kChannelsSection, QString::number(code) + "_view",
                       shown ? QStringLiteral("-1") : QStringLiteral(" 0")));
    return true;
}

void ChannelTable::loadOverrides(int row, int code, QString &tableText)
{
    KVView38 &chart = *app.chart;
    const auto r = static_cast<i16>(row);
    const auto stored = [&](const char *suffix) {
        return app.store.find(kAppSettings, kChannelsSection, overrideKey(code, suffix));
    };
    if (const auto name = stored("_name"))
        chart.setGch(r, chname, *name);
    const QVariant bundledFormula = chart.gch(r, chformula);
    for (const OverrideKey &key : kOverrideKeys) {
        if (key.item == chpreset)
            continue;
        const auto value = stored(key.suffix);
        if (!value)
            continue;
        if (key.text)
            chart.setGch(r, key.item, *value);
        else
            chart.setGch(r, key.item, itemNumber(key.item, readNumber(*value)));
    }
    // If the override leaves a retired formula, the formula from channels.ini is put back.
    if (isRetiredFormula(code, chart.gch(r, chformula).toString(), chart.gch(r, chunit).toString(),
                         chart.gch(r, chmaxv).toFloat()))
        chart.setGch(r, chformula, bundledFormula);
    // A preset number from the table replaces the calibration text with PresetList::tail of that
    // preset's record. A non-empty stored preset then wins, and its table comes from the stored
    // "_table"; when none is stored it is empty, which turns interpolation off.
    const int preset = chart.gch(r, chpreset).toInt();
    if (preset != 0)
        tableText = PresetList::tail(channel_presets.find(QString::number(preset)), 9);
    const auto storedPreset = stored("_preset");
    if (storedPreset && !storedPreset->isEmpty()) {
        chart.setGch(r, chpreset, itemNumber(chpreset, readNumber(*storedPreset)));
        tableText = stored("_table").value_or(QString());
    }
}

void ChannelTable::loadCalibration(int row, QString tableText)
{
    KVView38 &chart = *app.chart;
    const auto r = static_cast<i16>(row);
    // Interpolation is on whenever any text remains. Pairs are read until the text runs out, and
    // pairs beyond kCalibrationPoints are read but dropped. "0|0|5|100" sets two points, and the
    // rest stay zero from resetRow.
    chart.setGch(r, chinterpolate, tableText.trimmed().isEmpty() ? 0 : 1);
    for (i16 point = 0; !tableText.trimmed().isEmpty(); ++point) {
        const float voltage = kv::common::readSingle(NextToken(tableText, kBar));
        const float value = kv::common::readSingle(NextToken(tableText, kBar));
        if (point < kCalibrationPoints) {
            chart.setVoltageArray(r, point, voltage);
            chart.setValueArray(r, point, value);
        }
    }
}

void ChannelTable::loadScaleRanges()
{
    const kv::common::ChannelRows &rows = app.channels;
    // Negative items are the time and speed ranges; the others are rows.
    const struct {
        const char *key;
        float fallback;
        i16 item;
        bool row;
    } ranges[] = {
        {"max_sec", 10, -1, false},
        {"max_par", 10, rows.ch_idx_torque, true},
        {"max_pot", 10, rows.ch_idx_power, true},
        {"min_rpm1", 0, -2, false},
        {"max_rpm1", 100, -3, false},
        {"min_rpm2", 0, -4, false},
        {"max_rpm2", 100, -5, false},
        {"max_rpm_motor", 7000, rows.ch_idx_engine, true},
    };
    // The fallback is written as padded text, so a missing max_rpm_motor reads as 7000.
    for (const auto &range : ranges) {
        if (range.row && range.item < 0)
            continue; // the table has no such row
        const QString text = app.store.read(kAppSettings, kScale, QLatin1String(range.key),
                                            kv::common::paddedSingle(range.fallback));
        // A range item that is not a row sends its negative marker to setScaleInfo in place of a
        // row index.
        app.chart->setScaleInfo(range.item, kv::common::readSingle(text));
    }
}

} // namespace kv::channels
