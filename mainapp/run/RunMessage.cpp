// The message window as the run and the gauges window use it.
#include "RunControl.h"

#include "frmMessage.h"

#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/gauges/GaugesWindows.h"

namespace kv::run
{

void RunControl::vermensaje(int mensaje)
{
    // A closed window is unloaded: the panel opens in a new one.
    if (message_ && message_->isHidden()) {
        delete message_;
        message_ = nullptr;
    }
    if (!message_)
        message_ = new frmMessage(app_, gauges_.env.shared, link_, *this);
    message_->vermensaje(mensaje);
}

void RunControl::actualizarMensaje()
{
    if (message_ && message_->isVisible())
        message_->actualizar();
}

void RunControl::CloseMessage()
{
    if (message_)
        message_->close();
}

frmMessage *RunControl::messageWindow() const
{
    return message_;
}

} // namespace kv::run
