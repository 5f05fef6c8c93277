// The two spreadsheet exports as text: the raw data of chosen channels and
// one power row per engine-speed step. Numbers take the form a print
// statement gives them, with the operator's decimal separator.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

namespace kv::postrun
{

// " 1.5 ", "-.25 ": a blank before a number that is not negative, no zero
// before the separator, 7 significant digits (15 for a double) and one
// blank after; empty for a value that is not a number (NaN, infinite).
QString csvNumber(float v, QChar decimal);
QString csvNumber(double v, QChar decimal);

struct RawColumn {
    QString name;
    int index = 0;       // the channel's index in its test; 0 adds the time column
    int key = 0;         // channel code
    float factor = 1.0f; // display factor, applied to power and torque when compensating
    std::vector<float> samples;
};

struct RawExport {
    QString testName;
    QString header; // the test file's header text, lines ended by CR LF
    QString timeCaption;
    double freq = 50.0; // samples per second of the test
    int count = 0;      // the test's sample count; the last sample is not written
    bool compensate = true;
    std::vector<RawColumn> columns;
};

// The raw data file; cells past a shorter channel's last sample and a
// sample that is not a number are empty fields.
QString RawDataCsv(const RawExport &e, QChar decimal);

struct PowerExport {
    QString header;
    QStringList titles; // time, roller, engine, power (unit), torque (unit)
    double freq = 50.0;
    float ratio = 1.0f; // engine turns per roller turn
    int step = 250;     // engine-speed step in rpm
    int first = 50;     // the test's first sample from its start (its pre-count)
    std::vector<float> roller, power, torque;
    float powerFactor = 1.0f, torqueFactor = 1.0f;
    int rollerDecimals = 0, powerDecimals = 1, torqueDecimals = 1;
};

// The power file: from the test's first sample on, a row at the first sample
// above each multiple of the step, from the multiple at or below the first
// speed. Decimals are bounded as the channel table bounds them; a power or
// torque sample that is not a number is an empty field, a roller sample that
// is not one gives no row.
QString PowerCsv(const PowerExport &e, QChar decimal);

// The engine-speed step of setting print_rpm_step.
int powerStep(int print_rpm_step);

} // namespace kv::postrun
