// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real mouse clicks on the options dialog's buttons and check boxes.

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

namespace dorvash::testing {

inline void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// A check box takes clicks only on its box and caption, not on the rest of its width.
inline void Tick(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace dorvash::testing
