/*
 * Reads a language file and decodes its texts and channel names with the code page named by its
 * #CHARSET line. It then fills the application's language table. LoadLanguage reads the file,
 * falling back to English. ParseLanguageFile splits it into lines or comma items and makes two
 * passes: one for the charset, one for numbered texts and channel entries. applyChannels renames
 * chart rows whose key byte matches, and the charset is handed to the chart.
 */
#include "Language.h"

#include "App.h"
#include "FileText.h"
#include "NumberText.h"

#include "chartcontrol/KVView38.h"

#include "platform/Cp1252.h"
#include "platform/Paths.h"

#include <QFile>
#include <QStringDecoder>

namespace kv::common
{
namespace
{

using Lines = QByteArrayList;

// Comma-delimited text items: leading blanks skipped; an item ends at a
// comma or a line end; a quoted item runs to its closing quote.
Lines splitItems(const QByteArray &bytes)
{
    Lines items;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    auto atLineEnd = [&](qsizetype k) { return bytes[k] == '\r' || bytes[k] == '\n'; };
    auto skipDelimiter = [&] {
        if (i < n && bytes[i] == ',') {
            ++i;
        } else if (i < n && atLineEnd(i)) {
            if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            ++i;
        }
    };
    while (i < n) {
        while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
            ++i;
        QByteArray item;
        if (i < n && bytes[i] == '"') {
            // An unclosed quote takes the rest of the input as the item. Text after a closing
            // quote, up to the next delimiter, is discarded: "ab"cd,x gives ab and x.
            const qsizetype close = bytes.indexOf('"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            item = bytes.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && bytes[i] != ',' && !atLineEnd(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && bytes[i] != ',' && !atLineEnd(i))
                ++i;
            item = bytes.mid(start, i - start);
        }
        skipDelimiter();
        items << item;
    }
    return items;
}

struct Directive {
    QByteArray head; // upper case
    QByteArray value;
    bool hasValue = false;
};

// Splits at the first '='. The head is upper-cased so "#charset=1" matches, while the value keeps
// its case.
Directive directive(const QByteArray &line)
{
    const qsizetype eq = line.indexOf('=');
    Directive d;
    d.head = (eq < 0 ? line : line.left(eq)).toUpper();
    d.hasValue = eq >= 0;
    if (d.hasValue)
        d.value = line.mid(eq + 1);
    return d;
}

int charsetValue(const Directive &d)
{
    return d.hasValue ? toInteger(readNumber(QString::fromLatin1(d.value))) : 0;
}

// Windows font charset numbers mapped to codec names. DecodeCharset falls back to Windows-1252
// when there is no name or this Qt build lacks the codec.
const char *codePageOf(int charset)
{
    switch (charset) {
    case 128:
        return "Shift_JIS";
    case 129:
        return "windows-949";
    case 134:
        return "GBK";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    case 255:
        return "IBM437";
    default:
        return nullptr; // ANSI and anything else: Windows-1252
    }
}

QString chartKeyName(int code)
{
    return QString::number(code, 16).toUpper() + QStringLiteral("_name");
}

// The language whose file always ships.
const QString kFallbackLanguage = QStringLiteral("English");

bool readLanguageFile(const QString &language, QByteArray &bytes)
{
    // A name with a slash or NUL is refused before the lookup, so it stays a single path
    // component.
    if (language.isEmpty() || language.contains(u'/') || language.contains(QChar(0)))
        return false;
    const std::string path = kv::platform::findDataFile((language + ".lan").toStdString());
    if (path.empty())
        return false;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    // A partial read counts as failure, and the caller then treats the language as missing.
    return f.error() == QFileDevice::NoError;
}

// Renames the channel rows the file names; a name the user stored wins.
void applyChannels(App &app, const std::vector<LanguageFile::Channel> &channels)
{
    if (!app.chart)
        return;
    using namespace kv::chart;
    KVView38 &chart = *app.chart;
    // ch_count is clamped to 0..256, so a row never indexes past lang_ch_name's 256 entries.
    const std::int16_t rows = std::clamp<std::int16_t>(app.channels.ch_count, 0, 256);
    for (const LanguageFile::Channel &ch : channels) {
        // Only a one-byte key can match a row's chkey code. Its byte is taken unsigned, so 0xC4
        // matches 196.
        if (ch.key.size() != 1)
            continue;
        const int code = static_cast<unsigned char>(ch.key[0]);
        for (std::int16_t row = 0; row < rows; ++row) {
            if (chart.gch(row, chkey).toInt() != code)
                continue;
            app.lang.lang_ch_name[row] = ch.name;
            // The chart shows the user's stored name when the store has one, else the file's name;
            // lang_ch_name always keeps the file's name.
            chart.setGch(row, chname,
                         app.store.read(kAppSettings, QStringLiteral("channels"),
                                        chartKeyName(code), ch.name));
            if (!ch.unit.isEmpty())
                chart.setGch(row, chunit, ch.unit);
            break;
        }
    }
}

} // namespace

QString DecodeCharset(const QByteArray &bytes, int charset)
{
    if (const char *name = codePageOf(charset)) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromStdU16String(
        kv::platform::decodeCp1252(std::string_view(bytes.constData(), bytes.size())));
}

LanguageFile ParseLanguageFile(const QByteArray &bytes, bool itemized)
{
    const Lines lines = itemized ? splitItems(bytes) : splitLinesOf(bytes);
    LanguageFile out;
    for (const QByteArray &line : lines) {
        // The first pass finds #CHARSET anywhere, so it also applies to earlier lines; the last
        // such line wins.
        if (line.startsWith('#')) {
            const Directive d = directive(line);
            if (d.head == "#CHARSET")
                out.charset = charsetValue(d);
        }
    }

    bool channelPart = false;
    int counter = 0;
    for (const QByteArray &line : lines) {
        if (line.startsWith('#')) {
            if (directive(line).head == "#CHANNELS")
                channelPart = true;
            continue;
        }
        // Lines without ';' are skipped. The bytes before the first ';' are the key and are never
        // decoded; the rest is decoded.
        const qsizetype semi = line.indexOf(';');
        if (semi < 0)
            continue;
        const QString rest = DecodeCharset(line.mid(semi + 1), out.charset);
        if (channelPart) {
            const qsizetype bar = rest.indexOf(u'|');
            out.channels.push_back({line.left(semi), bar < 0 ? rest : rest.left(bar),
                                    bar < 0 ? QString() : rest.mid(bar + 1)});
        } else if (++counter < LanguageState::kTexts) {
            out.texts.push_back({counter, rest});
        }
    }
    return out;
}

QString LangText(const LanguageState &lang, int n)
{
    return n >= 0 && n < LanguageState::kTexts ? lang.lang_text[n] : QString();
}

void LoadLanguage(App &app)
{
    LanguageState &lang = app.lang;
    // Reset first, so a failed load leaves charset 0 rather than the previous language's.
    lang.charset = 0;
    runHook(app.hooks.LoadChannels);

    QByteArray bytes;
    if (!readLanguageFile(app.cfg.language, bytes)) {
        app.warning(QStringLiteral("file: ") + app.cfg.language.toUpper() +
                    QStringLiteral(".LAN not found!"));
        // A language no longer shipped falls back to English, so no menu
        // is left without its text.
        if (app.cfg.language == kFallbackLanguage ||
            !readLanguageFile(kFallbackLanguage, bytes))
            return;
        app.cfg.language = kFallbackLanguage;
    }
    const QString &language = app.cfg.language;
    const LanguageFile file =
        ParseLanguageFile(bytes, language.toLower() == QStringLiteral("chinese"));
    lang.charset = file.charset;
    // Texts the file lacks keep their earlier entries, because lang_text is not cleared.
    for (const LanguageFile::Text &t : file.texts)
        lang.lang_text[t.number] = t.text;
    applyChannels(app, file.channels);

    if (app.chart)
        app.chart->setCharSet(static_cast<std::int16_t>(lang.charset));
    runHook(app.hooks.UpdateVisibleChannels);
}

} // namespace kv::common
