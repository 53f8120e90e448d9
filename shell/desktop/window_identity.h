#pragma once
// How the program's windows name themselves to the desktop, so that docks
// and task switchers show them as the menu entry's: the X11 class that the
// desktop entry names as its StartupWMClass (Wayland takes the desktop
// file's name instead), and the installed icon.

#include <QIcon>

#include <filesystem>

namespace orv::desktop {

// The WM_CLASS class of every window; the desktop entry's StartupWMClass.
inline constexpr char kWindowClass[] = "org.orvane.Orvane";

// On X11, gives every top-level window of the application that class before
// it is mapped (window managers read it then). Elsewhere nothing.
void classifyWindows();

// The scalable icon installed beside the resource folder
// (share/orvane -> share/icons/hicolor/scalable/apps), else the icon
// theme's; null when neither is there.
QIcon applicationIcon(std::filesystem::path const& resources);

}  // namespace orv::desktop
