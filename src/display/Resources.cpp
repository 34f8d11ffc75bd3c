// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Resources.h"

#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterAssetResources() {
    Q_INIT_RESOURCE(pieces);
    Q_INIT_RESOURCE(artwork);
    Q_INIT_RESOURCE(helppages);
}

namespace dorvash {

void InitResources() {
    static const bool registered = (RegisterAssetResources(), true);
    (void)registered;
}

} // namespace dorvash
