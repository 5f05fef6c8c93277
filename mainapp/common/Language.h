// The language table: texts by number, channel names and units by row, the
// character set, read from the chosen language file.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace kv::common
{

class App;

struct LanguageState {
    static constexpr int kTexts = 601;
    std::array<QString, kTexts> lang_text{};
    std::array<QString, 256> lang_ch_name{}; // by row of the channel table
    int charset = 0;
    int debug = 0; // texts show their numbers
};

// What one language file holds, decoded with the code page of its charset.
struct LanguageFile {
    struct Text {
        int number;
        QString text;
    };
    struct Channel {
        QByteArray key; // bytes, never decoded
        QString name;
        QString unit;
    };
    int charset = 0;
    std::vector<Text> texts;       // numbers 1..600; later lines are dropped
    std::vector<Channel> channels; // in file order
};

// Cuts the file into lines at CR LF, LF or CR (a last line without a break
// counts too). `itemized`: the bytes are a sequence of comma-separated text
// items, each one line (multi-byte languages).
LanguageFile ParseLanguageFile(const QByteArray &bytes, bool itemized = false);

// Decodes bytes in the Windows code page of a font character set number;
// unknown numbers read as Windows-1252.
QString DecodeCharset(const QByteArray &bytes, int charset);

// Loads the file named by the language setting into the table, renames the
// channel rows, sets the chart's character set and tells the main window.
void LoadLanguage(App &app);

// Text n, or "" outside 0..600.
QString LangText(const LanguageState &lang, int n);

} // namespace kv::common
