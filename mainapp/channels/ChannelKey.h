// Channel codes as the program writes them: one byte, shown as the
// character of that byte in the file codec, or as upper-case hexadecimal.
#pragma once

#include <QChar>
#include <QString>

namespace kv::channels
{

// The character whose byte is `code` (0..255).
QChar keyChar(int code);
// The byte of a character, or -1 when the codec has none.
int keyCode(QChar ch);
// The key as the operator reads it: its character, or for a byte whose
// character does not show (a control or a blank), its hexadecimal code in
// angle brackets ("<90>").
QString keyLabel(int code);
// "4A", "31": upper-case hexadecimal without leading zeros.
QString hexCode(int code);
// Leading hexadecimal digits of the trimmed text read as a number; -1 when
// the text does not begin with one or the number is above 255.
int readHexCode(const QString &text);

// Codes of the host's own sources (OBD-II, external instruments, weather):
// each source adds its channels to a test while it is connected.
constexpr int kFirstHostCode = 144, kLastHostCode = 254;

// Text typed by the operator that a channel line could not carry.
bool hasLineBreaker(const QString &text);
// The same characters replaced by blanks, for writing.
QString withoutLineBreakers(QString text);

} // namespace kv::channels
