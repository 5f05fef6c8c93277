#include "StatusPanels.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace kv::mainwindow
{

namespace
{

struct PanelSpec {
    const char *key;
    int width; // pixels, while the bar has room
    bool stretch, visible;
};

// In bar order; "test2", "warning" and "sequencer" show only while in use.
const PanelSpec kPanels[] = {
    {"connect", 150, false, true}, {"comment", 200, true, true},     {"tests", 90, false, true},
    {"name", 120, false, true},    {"test2", 120, false, false},     {"channel", 120, false, true},
    {"x_val", 90, false, true},    {"weather", 60, false, true},     {"OBDII", 60, false, true},
    {"warning", 60, false, false}, {"sequencer", 120, false, false},
};

// A panel asks for its nominal width but, where the bar is short of room,
// gives it up down to what its text needs: texts stay whole and no panel
// is drawn over another.
class Panel : public QLabel
{
public:
    Panel(int nominalWidth, QWidget *parent) : QLabel(parent), nominalWidth_(nominalWidth) {}
    QSize sizeHint() const override
    {
        return QLabel::sizeHint().expandedTo(QSize(nominalWidth_, 0));
    }

private:
    int nominalWidth_;
};

} // namespace

StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("estado"));
    setSizeGripEnabled(false);
    for (const PanelSpec &p : kPanels) {
        auto *label = new Panel(p.width, this);
        const QString key = QString::fromLatin1(p.key);
        label->setObjectName(key);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->installEventFilter(this);
        addPermanentWidget(label, p.stretch ? 1 : 0);
        label->setVisible(p.visible);
        panels_.insert(key, label);
    }
}

void StatusPanels::setText(const QString &key, const QString &text)
{
    if (QLabel *p = panel(key))
        p->setText(text);
}

QString StatusPanels::text(const QString &key) const
{
    const QLabel *p = panel(key);
    return p ? p->text() : QString();
}

void StatusPanels::takeBack(const QString &key, const QString &text)
{
    if (this->text(key) == text)
        setText(key, QString());
}

void StatusPanels::setPanelVisible(const QString &key, bool visible)
{
    if (QLabel *p = panel(key))
        p->setVisible(visible);
}

bool StatusPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *label = qobject_cast<QLabel *>(watched);
        if (label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->pos()))
            emit PanelClick(label->objectName());
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace kv::mainwindow
