/*
 * Alarm editor: it loads up to kAlarmCount alarm lines from the settings into a ten-column grid
 * and lets the operator edit cells through a GRID helper. GRID places one of three hidden combo
 * boxes or a line editor over the cell being edited. Each stored line is the nine cells from
 * column 1 onward, each followed by a comma; column 0 is a blank lead and column 9 is a delete
 * icon that is stored empty. The last grid row is a spanned add row, so alarmRows counts every row
 * except it. The three switches write their settings at once, while the rows are written only by
 * accept, which then reloads the evaluator's table.
 */
#include "frmAlarms.h"

#include "BoxColours.h"

#include "chartcontrol/ChartTypes.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/widgets/WindowFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <limits>

namespace kv::gaugewin
{

using kv::common::kAppSettings;

namespace
{

// Each action is shown as "index-text", and that combo text is what a cell stores, for example
// "2-Throttle 0%".
const char *const kActions[] = {"Message Only",    "Ignition OFF",    "Throttle 0%",
                                "Fan 1 Relay ON",  "Fan 2 Relay ON",  "Func 1 Relay ON",
                                "Func 2 Relay ON", "Func 3 Relay ON", "Func 4 Relay ON"};

// Header text number, its English text and width (twips, 0: the grid's
// own) of each column.
struct Column {
    int text;
    const char *english;
    int width;
};
// Widths are in twips and are turned into pixels in CargarAlarmas; a width of 0 leaves the column
// to the grid and to FitColumnsToText.
const Column kColumns[frmAlarms::kCols] = {
    {0, "", 200},          {185, "Channel", 0},   {14, "Name", 2000}, {464, "Warning", 0},
    {465, "Limit", 0},     {276, "Action", 1500}, {465, "Alarm", 0},  {467, "Limit", 0},
    {276, "Action", 1500}, {467, "", 400}};

QCheckBox *switchBox(const char *name, const char *caption, const char *tag)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption));
    box->setObjectName(QString::fromLatin1(name));
    kv::common::setTag(box, QString::fromLatin1(tag));
    return box;
}

// The channel column holds the key character and shows it legibly.
class KeyColumn : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        const QString key = value.toString();
        // keyCode maps the first character back to a channel code, and a character that is not a
        // key is shown as it is. Only the display changes: the cell text GuardarAlarmas stores is
        // still the key character.
        const int code = key.isEmpty() ? -1 : kv::channels::keyCode(key.at(0));
        return code >= 0 ? kv::channels::keyLabel(code) : key;
    }
};

QComboBox *hiddenList(QWidget *parent, const char *name)
{
    auto *cmb = new QComboBox(parent);
    cmb->setObjectName(QString::fromLatin1(name));
    cmb->hide();
    return cmb;
}

} // namespace

frmAlarms::frmAlarms(GaugesEnv &env, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), env_(env)
{
    setObjectName(QStringLiteral("frmAlarms"));
    setWindowTitle(QStringLiteral("Alarms"));
    grd = new QTableWidget(0, kCols);
    grd->setObjectName(QStringLiteral("grd"));
    grd->verticalHeader()->hide();
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->setItemDelegateForColumn(1, new KeyColumn(grd));
    // txtGrd is the line editor that GRID shows over text cells.
    txtGrd = new QLineEdit(grd->viewport());
    txtGrd->setObjectName(QStringLiteral("txtGrd"));
    txtGrd->hide();
    cmbChannel = hiddenList(grd->viewport(), "cmbChannel");
    cmbHL = hiddenList(grd->viewport(), "cmbHL");
    cmbHL->addItems({QStringLiteral("Higher"), QStringLiteral("Lower")});
    cmbAction = hiddenList(grd->viewport(), "cmbAction");
    for (int i = 0; i < int(std::size(kActions)); ++i)
        cmbAction->addItem(QStringLiteral("%1-%2").arg(i).arg(QLatin1String(kActions[i])));
    chkAlarmEnabled = switchBox("chkAlarmEnabled", "Alarm Test Enabled", "461");
    chkAutoClear = switchBox("chkAutoClear", "Auto Clear Alarms", "462");
    chkNoWarning = switchBox("chkNoWarning", "Do not display messages for Warning Levels", "463");
    cmdAceptar = new QPushButton(QStringLiteral("Ok"));
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    kv::common::setTag(cmdAceptar, QStringLiteral("79"));
    cmdAceptar->setStyleSheet(QStringLiteral("background-color: #80ff80"));

    auto *g = new QGridLayout(this);
    g->addWidget(grd, 0, 0, 1, 2);
    g->addWidget(chkAlarmEnabled, 1, 0);
    g->addWidget(chkAutoClear, 2, 0);
    g->addWidget(chkNoWarning, 3, 0);
    g->addWidget(cmdAceptar, 3, 1);
    resize(1000, 380);

    kv::common::LoadWindowPos(env_.app, this);
    kv::common::TranslateForm(env_.app, this);
    grid_ = new kv::grid::GRID(this);
    // The dialog itself is passed as GRID's event handler, so GRID calls EditarCelda, ValidarCelda
    // and OcultarCajas below.
    grid_->inicializar(this, cargando, grd, txtGrd, *this, env_.app.store, 1);

    // While cargando is set, channelChosen, comboChosen and switchClicked ignore changes, so
    // filling the controls writes nothing back.
    cargando = true;
    chkAlarmEnabled->setChecked(env_.alarms.alarm_enabled != 0);
    chkAutoClear->setChecked(env_.alarms.auto_clear != 0);
    chkNoWarning->setChecked(env_.alarms.no_warning != 0);
    if (kv::chart::KVView38 *chart = env_.app.chart)
        for (int i = 0; i < env_.app.channels.ch_count; ++i) {
            // Each entry shows "label-name" and carries the masked code as its data, which
            // channelChosen reads back.
            const int code = chart->gch(i, kv::chart::chkey).toInt() & 0xFF;
            cmbChannel->addItem(kv::channels::keyLabel(code) + QLatin1Char('-') +
                                    chart->gch(i, kv::chart::chname).toString(),
                                code);
        }
    CargarAlarmas();
    cargando = false;
    // Room for every column, the header, ten alarms and the add row.
    int width = 2 * grd->frameWidth() + grd->verticalScrollBar()->sizeHint().width();
    for (int col = 0; col < kCols; ++col)
        width += grd->columnWidth(col);
    // The height is the header plus kAlarmCount + 1 rows, the extra row being the add row.
    grd->setMinimumSize(width, 2 * grd->frameWidth() + grd->horizontalHeader()->sizeHint().height() +
                                   (kAlarmCount + 1) * grd->verticalHeader()->defaultSectionSize());
    // The dialog grows to fit the grid's new minimum but does not shrink from a larger size.
    resize(size().expandedTo(minimumSizeHint()));

    connect(grd, &QTableWidget::cellClicked, this, &frmAlarms::gridClicked);
    connect(cmbChannel, &QComboBox::activated, this, [this] { channelChosen(); });
    connect(cmbHL, &QComboBox::activated, this, [this] { comboChosen(cmbHL); });
    connect(cmbAction, &QComboBox::activated, this, [this] { comboChosen(cmbAction); });
    connect(chkAlarmEnabled, &QCheckBox::clicked, this,
            [this] { switchClicked(chkAlarmEnabled, env_.alarms.alarm_enabled, "alarm_enabled"); });
    connect(chkAutoClear, &QCheckBox::clicked, this,
            [this] { switchClicked(chkAutoClear, env_.alarms.auto_clear, "auto_clear"); });
    connect(chkNoWarning, &QCheckBox::clicked, this,
            [this] { switchClicked(chkNoWarning, env_.alarms.no_warning, "no_warning"); });
    connect(cmdAceptar, &QPushButton::clicked, this, &frmAlarms::accept);
}

frmAlarms::~frmAlarms() = default;

void frmAlarms::CargarAlarmas()
{
    // Rebuilding from the settings throws away any unsaved edits in the grid.
    grd->setRowCount(0);
    grd->setColumnCount(kCols);
    QStringList header;
    for (int c = 0; c < kCols; ++c) {
        header << (kColumns[c].text ? kv::channels::langText(env_.app, kColumns[c].text,
                                                             QLatin1String(kColumns[c].english))
                                    : QString());
        if (kColumns[c].width)
            grd->setColumnWidth(c, kColumns[c].width / kv::common::kTwipsPerPixel);
    }
    grd->setHorizontalHeaderLabels(header);
    // Reading stops at the first missing or empty line: with alarm1 and alarm2 set and alarm3
    // empty, only two rows load, even if alarm4 exists.
    for (int i = 1; i <= kAlarmCount; ++i) {
        const QString line =
            env_.app.store.read(kAppSettings, kAlarmsSection, QStringLiteral("alarm%1").arg(i));
        if (line.isEmpty())
            break;
        // A stored line ends with a comma, so splitting it gives a tenth, empty part, which
        // addAlarmRow never reads.
        addAlarmRow(grd->rowCount(), line.split(QLatin1Char(',')));
    }
    addAddRow();
    kv::widgets::FitColumnsToText(grd);
}

int frmAlarms::alarmRows() const
{
    return grd->rowCount() - 1;
}

void frmAlarms::addAlarmRow(int row, const QStringList &cells)
{
    grd->insertRow(row);
    for (int c = 0; c < kCols; ++c) {
        // Column c shows part c-1; a short line leaves its remaining cells empty.
        auto *item =
            new QTableWidgetItem(c >= 1 && c - 1 < cells.size() ? cells.at(c - 1) : QString());
        if (c == 1)
            item->setTextAlignment(Qt::AlignCenter);
        if (c >= 3 && c <= 5)
            item->setBackground(QColor(255, 255, 128));
        // The alarm colour covers column 9 as well, since it tests c >= 6.
        if (c >= 6)
            item->setBackground(QColor(255, 128, 128));
        if (c == 9) {
            // The delete cell's text is cleared, so it is stored empty whatever the line held in
            // that place.
            item->setText({});
            item->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
            item->setForeground(QColor(128, 128, 128));
        }
        // The lead column is enabled but cannot be selected.
        if (c == 0)
            item->setFlags(Qt::ItemIsEnabled);
        grd->setItem(row, c, item);
    }
}

void frmAlarms::addAddRow()
{
    const int row = grd->rowCount();
    grd->insertRow(row);
    auto *item = new QTableWidgetItem(
        kv::channels::langText(env_.app, 568, QStringLiteral("Click here to add an alarm")));
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(QColor(0, 255, 0));
    item->setForeground(QColor(Qt::black));
    grd->setItem(row, 0, item);
    // The span covers the whole row, so a click anywhere on it reaches the add-row branch of
    // gridClicked.
    grd->setSpan(row, 0, 1, kCols);
}

void frmAlarms::gridClicked(int row, int col)
{
    // The last row is the add row; clicking it turns it into an empty alarm row and appends a new
    // add row below.
    if (row == grd->rowCount() - 1) {
        // The evaluation reads ten lines: the editor keeps to them.
        if (alarmRows() >= kAlarmCount)
            return;
        // The span is reset before the row goes, and the alarm row is then inserted at the same
        // index.
        grd->setSpan(row, 0, 1, 1);
        grd->removeRow(row);
        addAlarmRow(row, {});
        addAddRow();
        return;
    }
    // Apart from the add row, only a click in the delete column does anything.
    if (col != kCols - 1 || row < 0)
        return;
    const QTableWidgetItem *key = grd->item(row, 1);
    // Only rows that already have a channel ask for confirmation; an empty row is deleted without
    // asking.
    if (key && !key->text().isEmpty() &&
        !env_.dialogs.question(QStringLiteral("Are you sure to delete this Alert?"), {}, this))
        return;
    // The editors are hidden before the row goes, so none is left over a row that no longer
    // exists.
    grid_->OcultarCajas();
    grd->removeRow(row);
}

void frmAlarms::EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &)
{
    // The add row cannot be edited.
    if (row >= alarmRows())
        return;
    // Column 1 uses the channel list, 3 and 6 the direction list, 5 and 8 the action list, and 2,
    // 4 and 7 the line editor; columns 0 and 9 cannot be edited.
    if (col == 1)
        grid.EditarCombo(cmbChannel);
    else if (col == 3 || col == 6)
        grid.EditarCombo(cmbHL);
    else if (col == 5 || col == 8)
        grid.EditarCombo(cmbAction);
    else if (col == 2 || col == 4 || col == 7)
        grid.EditarCelda();
}

QString CleanAlarmCell(int col, QString text)
{
    // For example, the limit "12,5" becomes "12.5" and the name "A,B" becomes "AB"; any comma left
    // in would split the stored line.
    if (col == 4 || col == 7)
        return text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.remove(QLatin1Char(','));
}

void frmAlarms::ValidarCelda(kv::grid::GRID &, int col, QString &valor, bool &)
{
    valor = CleanAlarmCell(col, valor);
}

void frmAlarms::OcultarCajas(kv::grid::GRID &)
{
    for (QComboBox *cmb : {cmbChannel, cmbHL, cmbAction})
        cmb->hide();
}

void frmAlarms::channelChosen()
{
    if (cargando)
        return;
    const int row = grd->currentRow();
    // The current row must be an alarm row, not the add row.
    if (cmbChannel->currentIndex() < 0 || row < 0 || row >= alarmRows())
        return;
    const int code = cmbChannel->currentData().toInt();
    // Column 1 stores the key character, which KeyColumn shows as a label.
    grd->item(row, 1)->setText(QString(kv::channels::keyChar(code)));
    if (kv::chart::KVView38 *chart = env_.app.chart) {
        const std::int16_t ch = chart->FindGch(std::int16_t(code));
        // The name is replaced only when the chart knows the channel; otherwise the old name
        // stays. Its commas are dropped for the same reason as in CleanAlarmCell.
        if (ch >= 0)
            grd->item(row, 2)->setText(
                chart->gch(ch, kv::chart::chname).toString().remove(QLatin1Char(',')));
    }
}

void frmAlarms::comboChosen(QComboBox *cmb)
{
    const int row = grd->currentRow(), col = grd->currentColumn();
    if (cargando || row < 0 || row >= alarmRows() || col < 1)
        return;
    // The combo text goes into whichever cell is current, so it lands in the cell GRID was editing
    // only while that cell is still current.
    grd->item(row, col)->setText(cmb->currentText());
}

void frmAlarms::switchClicked(QCheckBox *box, i16 &value, const char *key)
{
    if (cargando)
        return;
    // value is the evaluator's live field, so a switch takes effect and is stored before OK, and
    // it stays even if the dialog is left another way.
    value = box->isChecked() ? 1 : 0;
    env_.app.store.write(kAppSettings, kAlarmsSection, QLatin1String(key),
                         value ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmAlarms::GuardarAlarmas()
{
    kv::common::SettingsStore &store = env_.app.store;
    kv::common::SettingsStore::Batch batch(store);
    int n = 1;
    // Rows with no channel are skipped, and numbering stays unbroken: rows 0 and 2 filled with row
    // 1 empty are stored as alarm1 and alarm2.
    for (int row = 0; row < alarmRows(); ++row) {
        const QTableWidgetItem *key = grd->item(row, 1);
        if (!key || key->text().isEmpty())
            continue;
        QString line;
        for (int c = 1; c < kCols; ++c) {
            const QTableWidgetItem *cell = grd->item(row, c);
            // A stored line looks like "A,Name,Higher,50,0-Message Only,Higher,60,1-Ignition
            // OFF,,", with the delete column written empty.
            line += (c == 9 || !cell ? QString() : cell->text()) + QLatin1Char(',');
        }
        store.write(kAppSettings, kAlarmsSection, QStringLiteral("alarm%1").arg(n++), line);
    }
    // Lines left over from a longer list go, however many there were.
    store.removeKeys(kAppSettings, kAlarmsSection,
                     [n](const QString &key) { return AlarmLineNumber(key) >= n; });
}

std::int64_t AlarmLineNumber(const QString &key)
{
    const QString prefix = QStringLiteral("alarm");
    // The prefix check ignores case; "alarm" with no digits after it gives -1.
    if (key.size() <= prefix.size() || !key.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    const QStringView digits = QStringView(key).mid(prefix.size());
    // Any character that is not a digit rejects the key, so "alarm1a" and "alarm-1" give -1.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return -1;
    bool ok = false;
    const std::int64_t number = digits.toLongLong(&ok);
    // A digit string too long for int64 gives the maximum, so such a key always counts as leftover
    // and is removed.
    return ok ? number : std::numeric_limits<std::int64_t>::max();
}

void frmAlarms::accept()
{
    grid_->OcultarCajas();
    GuardarAlarmas();
    // The table is reloaded from the store so the evaluator uses the new lines at once.
    env_.alarms.LoadAlarms(env_.app.store);
    // close rather than QDialog::accept, so closeEvent runs and saves the position.
    close();
}

void frmAlarms::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Keys other than Escape skip QDialog's own handling and go only to LanguageDebugKey.
    kv::common::LanguageDebugKey(env_.app, this, event->key(), event->modifiers());
}

void frmAlarms::closeEvent(QCloseEvent *event)
{
    kv::common::SaveWindowPos(env_.app, this);
    QDialog::closeEvent(event);
}

} // namespace kv::gaugewin
