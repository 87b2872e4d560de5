/*
 * Builds the paragraph-count strip: a caption over four exclusive radio buttons in a QButtonGroup
 * whose ids are the counts 0..3. The group's checked id is therefore the count, and its idToggled
 * signal becomes countSelected.
 */
#include "design/paragraphcountgroup.h"

#include "model/constants.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

namespace {
// Rounds twips to the nearest whole pixel, halves upward.
constexpr int px(int twips) { return (twips + Geometry::TwipsPerPixel / 2) / Geometry::TwipsPerPixel; }
} // namespace

ParagraphCountGroup::ParagraphCountGroup(QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("paragraphCountGroup"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setFixedSize(px(1575), px(400));

    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(9);
    auto *caption = new QLabel(QStringLiteral("Number of Paragraphs"), this);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setFont(small);
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(0, 0, width(), 11);

    m_group->setExclusive(true);
    QRadioButton *buttons[4];
    for (int n = 0; n < 4; ++n) {
        auto *b = new QRadioButton(QString::number(n), this);
        b->setObjectName(QStringLiteral("para") + QString::number(n));
        b->setFont(small);
        b->setFocusPolicy(Qt::TabFocus);
        // Each number sits close to its own circle, so that it is not read as
        // the caption of the next one.
        b->setStyleSheet(QStringLiteral("QRadioButton { spacing: 1px; }"));
        m_group->addButton(b, n);
        buttons[n] = b;
    }
    // Buttons keep their natural width, at most a quarter of the strip, and the rest is split into
    // three equal gaps: a 105-pixel strip with 20-pixel buttons gives gaps of 8 and lefts of 0,
    // 28, 56 and 84.
    const int buttonWidth = std::min(buttons[0]->sizeHint().width(), width() / 4);
    const int gap = (width() - 4 * buttonWidth) / 3;
    for (int n = 0; n < 4; ++n)
        buttons[n]->setGeometry(n * (buttonWidth + gap), 11, buttonWidth, height() - 11);
    // idToggled also fires for the button that loses its check, so only the checked one emits.
    // Re-selecting the checked button toggles nothing and emits nothing.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT countSelected(id);
    });
    hide();
}

void ParagraphCountGroup::selectCount(int n)
{
    // An n outside 0..3 has no button, and nothing is selected.
    if (QAbstractButton *b = m_group->button(n))
        b->setChecked(true);
}

int ParagraphCountGroup::count() const
{
    return m_group->checkedId();
}

QRadioButton *ParagraphCountGroup::button(int n) const
{
    return qobject_cast<QRadioButton *>(m_group->button(n));
}
