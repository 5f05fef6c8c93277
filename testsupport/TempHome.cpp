/*
 * Points HOME and the XDG config, state and data variables into a fresh temporary directory,
 * clears the port mapping variable, and restores every saved variable on destruction. The
 * constructor saves each old value, or its absence, before changing any, then creates the
 * program's three folders. writeFile puts files under the same root.
 */
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace kv::test
{
namespace
{

const char *const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME",
                             "KORVALINT_PORTS"};

} // namespace

TempHome::TempHome()
{
    const std::string base = root();
    for (const char *var : kVars) {
        const char *old = std::getenv(var);
        // nullopt records that the variable was unset, so the destructor unsets it rather than
        // setting it to an empty value.
        saved_[var] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv("HOME", base.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    ::unsetenv("KORVALINT_PORTS");
    for (const std::string &d : {configDir(), stateDir(), dataDir()})
        QDir().mkpath(QString::fromStdString(d));
}

TempHome::~TempHome()
{
    for (const auto &[var, value] : saved_) {
        if (value)
            ::setenv(var.c_str(), value->c_str(), 1);
        else
            ::unsetenv(var.c_str());
    }
}

std::string TempHome::root() const
{
    return dir_.path().toStdString();
}
std::string TempHome::configDir() const
{
    return root() + "/config/korvalint38";
}
std::string TempHome::stateDir() const
{
    return root() + "/state/korvalint38";
}
std::string TempHome::dataDir() const
{
    return root() + "/data/korvalint38";
}

std::string TempHome::writeFile(const std::string &path, const std::string &bytes) const
{
    // An absolute path is used as given; any other is taken relative to root(). For example,
    // "a/b.ini" becomes root()/a/b.ini, and its folder is created first.
    const QString full = QString::fromStdString(path.front() == '/' ? path : root() + "/" + path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << full.toStdString();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return full.toStdString();
}

} // namespace kv::test
