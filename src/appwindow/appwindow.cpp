/*
 * Holds only AppWindow's defaulted destructor, defined outside its header.
 */
#include "appwindow/appwindow.h"

AppWindow::~AppWindow() = default;
