// SPDX-License-Identifier: GPL-3.0-or-later
// The play module: the sound output and Internet play, with Qt Multimedia and Qt Network
// behind them, in a shared object the program loads after its first window is up. The
// caller owns what it gets.
#include "app/LinkedServices.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT dorvash::LateServices* DorvashPlayServices() {
    return new dorvash::LinkedServices;
}
