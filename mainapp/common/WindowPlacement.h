// A window's size from its design and its first placement: the design size
// grown to what the content needs in the fonts in use, and the frame
// centred over its owner (or the screen), on the screen and clear of other
// windows' menu bars.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace kv::common
{

// The design size, grown to what the window's layout needs.
QSize FitDesignSize(const QWidget *window, const QSize &design);
// Gives the window that size, fixed or as its starting size.
void SetDesignSize(QWidget *window, const QSize &design, bool fixed);

enum class CentreOver { Owner, Screen };

// Where a frame of `size` stands centred over `over`, moved into `area`
// and below `keepClear` when it fits there.
QRect CentredFrame(const QSize &size, const QRect &over, const QRect &area,
                   const QRect &keepClear);

// Centres a shown (or showing) window now, as PlaceOnFirstShow does.
void CentreWindow(QWidget *window, CentreOver over = CentreOver::Owner);

// When the window first shows, centres its frame over its owner window (or,
// without a shown owner, the screen's available area) as CentredFrame does,
// clear of the menu bars of the program's other windows. For windows that
// have no stored placement.
void PlaceOnFirstShow(QWidget *window, CentreOver over = CentreOver::Owner);

} // namespace kv::common
