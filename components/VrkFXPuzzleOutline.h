// The jigsaw outline of the puzzle transition: a vector drawing of 8 by 8 pieces, a border near
// the edge and one tab on every inner edge, drawn in black scaled into any rectangle.
#pragma once

#include <QPoint>

#include "platform/graphics/graphic.h"

class TPuzzleOutline : public platform::TGraphic {
public:
    // The drawing's own square, in logical units.
    static constexpr int kSize = 3103;
    static constexpr int kPenWidth = 11;

    std::string ClassName() const override { return "TPuzzleOutline"; }
    int Width() const override { return kSize; }
    int Height() const override { return kSize; }
    // Draws the outline into rect with a black pen of the scaled width, at least 1 pixel, whose
    // lines join without gaps, so a flood fill bounded by black stays inside one piece. Cells
    // narrower than MinCell pixels leave no room for pieces: nothing is drawn then. Tabs whose
    // neck would close under the pen are left out, and that edge is drawn straight.
    void Draw(platform::TCanvas &canvas, const platform::TRect &rect) const override;
    std::unique_ptr<platform::TGraphic> Clone() const override
    {
        return std::make_unique<TPuzzleOutline>(*this);
    }

    static constexpr int MinCell = 4;
    // Whether Draw draws anything into a rectangle of this size.
    static bool Drawn(int width, int height) { return width / 8 >= MinCell && height / 8 >= MinCell; }
    // The centre of cell (column, row) of the 8 x 8 grid over a rectangle of this size, at (0, 0).
    static QPoint CellCentre(int column, int row, int width, int height);
};
