// The external instruments library auxlink38 as the program calls it: loaded
// from the program's folder (or the installed library folder) at the first
// call, each function bound by name at its own first call. When the library
// or a function is missing, the call gives the neutral answer (not
// connected, 0) and the failure is reported once.
#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace kv::auxsources
{

class AuxLinkLibrary
{
public:
    // `folders`: where to look for the library, in order.
    explicit AuxLinkLibrary(QStringList folders);

    std::int16_t COMM_Open_Connection(std::int16_t connection, std::int16_t port);
    void COMM_Close_Connection(std::int16_t connection);
    std::int16_t COMM_Is_Connected(std::int16_t connection);
    float COMM_Get_CH_Value(std::int16_t connection, std::int16_t channel);
    // The status text of a connection, trimmed.
    QString COMM_Get_Status(std::int16_t connection);
    void COMM_Send_Command(std::int16_t connection, std::int16_t command);

    // Told once why the library cannot be used.
    std::function<void(const QString &text)> reportFailure;
    bool failed() const { return reported_; }

private:
    void *function(const char *name, void *&cache);
    void report(const QString &text);

    QStringList folders_;
    QLibrary library_;
    bool tried_ = false;
    bool lacking_ = false;
    bool reported_ = false;
    void *open_ = nullptr, *close_ = nullptr, *connected_ = nullptr, *value_ = nullptr,
         *status_ = nullptr, *command_ = nullptr;
};

} // namespace kv::auxsources
