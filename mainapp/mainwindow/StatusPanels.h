// The main window's status bar `estado`: panels found by key, each a label
// that reports clicks.
#pragma once

#include <QHash>
#include <QStatusBar>

class QLabel;

namespace kv::mainwindow
{

class StatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusPanels(QWidget *parent = nullptr);

    // The panel of that key; null for a key the bar does not have.
    QLabel *panel(const QString &key) const { return panels_.value(key); }
    void setText(const QString &key, const QString &text);
    QString text(const QString &key) const;
    // Clears the panel while it still reads `text`.
    void takeBack(const QString &key, const QString &text);
    void setPanelVisible(const QString &key, bool visible);

signals:
    void PanelClick(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QString, QLabel *> panels_;
};

} // namespace kv::mainwindow
