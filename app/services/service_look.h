#pragma once

#include <QColor>
#include <QFont>

// The plain colours and text styles of the dialog cards and notices. The theme's style sheet may
// restyle them; these values keep the cards readable without it.
namespace tavrel::service_look {

inline QColor dialogSurface()
{
    return QColor(0x42, 0x42, 0x42);
}
inline QColor onDialogSurface()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
// Black at 54 %, the usual modal barrier.
inline QColor barrier()
{
    return QColor(0, 0, 0, 138);
}

// Red 700 and cyan 800.
inline QColor errorNotice()
{
    return QColor(0xD3, 0x2F, 0x2F);
}
inline QColor successNotice()
{
    return QColor(0x00, 0x83, 0x8F);
}
// The notice host's own colours: dark grey with white text.
inline QColor defaultNotice()
{
    return QColor(0x32, 0x32, 0x32);
}
// Grey 500, for work going on in the background.
inline QColor progressNotice()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
// Indigo 500 for the update notices; their action and icon accents: orange and green accent.
inline QColor updateNotice()
{
    return QColor(0x3F, 0x51, 0xB5);
}
inline QColor orangeAccent()
{
    return QColor(0xFF, 0xAB, 0x40);
}
inline QColor greenAccent()
{
    return QColor(0x69, 0xF0, 0xAE);
}
inline QColor onNotice()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

inline constexpr int kDialogCornerRadius = 4;

QFont smallBodyFont();
QFont bodyFont();
QFont mediumTitleFont();
QFont dialogTitleFont();

} // namespace tavrel::service_look
