/*
 * Checks which graphic a raycast finds at a given pixel. Canvases are ranked by sorting order
 * first, and within one canvas the element drawn last wins. Switched-off elements are passed over,
 * and rotation, scale and masks limit where the others can be hit. Most tests build a small scene
 * and query it directly through HitAt, without pointer events; the last one moves the pointer and
 * asks about its current position.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Image;

class HitTestTest : public uitest::UiFixture {
 protected:
  // Gives null when nothing is hit. Tests compare the result with the address of the image they
  // expect.
  const engine::Graphic* HitAt(glm::vec2 pixel) { return engine::UiSystem::Of(*world).Raycast(pixel).graphic; }
};

TEST_F(HitTestTest, HigherSortingOrderWinsWhateverTheCreationOrder) {
  // The canvas with the higher order is created first, so a rule based on creation order would
  // pick the wrong image.
  engine::Canvas& top = MakeCanvas(10, "top");
  engine::Canvas& bottom = MakeCanvas(0, "bottom");
  Image& over = MakeImage(top.GetNode(), "popup", {0.0f, 0.0f}, {200.0f, 200.0f});
  Image& under = MakeImage(bottom.GetNode(), "menu", {0.0f, 0.0f}, {600.0f, 600.0f});
  // The popup reaches 100 units from the centre and the menu 300, so offsets of 250 and 400 hit
  // the menu and nothing.
  EXPECT_EQ(HitAt(Centre()), &over);
  EXPECT_EQ(HitAt(Centre({250.0f, 0.0f})), &under);  // outside the popup, inside the menu
  EXPECT_EQ(HitAt(Centre({400.0f, 0.0f})), nullptr);
  // Reordering at run time takes effect at once.
  bottom.sortingOrder = 20;
  // There is no Step after the change, so the order must be read at query time and not cached per
  // frame.
  EXPECT_EQ(HitAt(Centre()), &under);
}

TEST_F(HitTestTest, WithinACanvasTheLastDrawnElementWins) {
  engine::Canvas& canvas = MakeCanvas();
  Image& back = MakeImage(canvas.GetNode(), "back", {0.0f, 0.0f}, {400.0f, 400.0f});
  Image& front = MakeImage(canvas.GetNode(), "front", {0.0f, 0.0f}, {100.0f, 100.0f});
  // Created last, yet it belongs to the subtree of back and is drawn before front. It spans x from
  // 50 to 150, clear of front, which ends at 50.
  Image& child = MakeImage(back.GetNode(), "child of back", {100.0f, 0.0f}, {100.0f, 100.0f});
  EXPECT_EQ(HitAt(Centre()), &front);                // later sibling over the earlier one
  EXPECT_EQ(HitAt(Centre({100.0f, 0.0f})), &child);  // children draw over their parent
  EXPECT_EQ(HitAt(Centre({-150.0f, 0.0f})), &back);
  // Index 0 draws front before back, and the larger back then covers it completely.
  front.GetNode().SetSiblingIndex(0);
  EXPECT_EQ(HitAt(Centre()), &back);
}

struct PassCase {
  const char* what;
  std::function<void(Image& top)> change;
};

TEST_F(HitTestTest, TheTopElementIsSkippedWhenItCannotTakeThePointer) {
  // The parent of top's node is the canvas node itself, so two of the cases switch off the node
  // and the Canvas component in turn. A group with blocksRaycasts off lets the pointer through,
  // unlike one that is just not interactable.
  const std::vector<PassCase> cases = {
      {"raycast target off", [](Image& top) { top.raycastTarget = false; }},
      {"node inactive", [](Image& top) { top.GetNode().SetActive(false); }},
      {"parent inactive", [](Image& top) { top.GetNode().GetParent()->SetActive(false); }},
      {"graphic disabled", [](Image& top) { top.SetEnabled(false); }},
      {"group does not block", [](Image& top) { top.GetNode().AddComponent<engine::CanvasGroup>().blocksRaycasts = false; }},
      {"canvas disabled", [](Image& top) { top.GetNode().GetParent()->GetComponent<engine::Canvas>()->SetEnabled(false); }},
      {"scaled to nothing", [](Image& top) { top.GetRectTransform()->localScale = {0.0f, 0.0f}; }},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets new canvases, so its change needs no undo.
    engine::Canvas& low = MakeCanvas(0, "low");
    engine::Canvas& high = MakeCanvas(1, "high");
    Image& below = MakeImage(low.GetNode(), "below", {0.0f, 0.0f}, {300.0f, 300.0f});
    Image& top = MakeImage(high.GetNode(), "top", {0.0f, 0.0f}, {300.0f, 300.0f});
    // Shows that top wins before the change, so the later hit on below is due to the change alone.
    EXPECT_EQ(HitAt(Centre()), &top);
    c.change(top);
    EXPECT_EQ(HitAt(Centre()), &below);
    // Leftover canvases would still answer raycasts at the same spot in the next case.
    world->Destroy(low.GetNode());
    world->Destroy(high.GetNode());
    world->Step();
  }
}

TEST_F(HitTestTest, InvisibleImagesStillTakeThePointer) {
  // A full-screen tap area is an image with zero alpha.
  engine::Canvas& canvas = MakeCanvas();
  Image& tapArea = MakeImage(canvas.GetNode(), "tap area", {0.0f, 0.0f}, {0.0f, 0.0f});
  tapArea.GetRectTransform()->Stretch();
  tapArea.color.a = 0.0f;
  // A pixel near the corner shows that the stretched area reaches the screen edge. Zero alpha
  // drops the draw command but not the hit.
  EXPECT_EQ(HitAt({5.0f, 5.0f}), &tapArea);
  EXPECT_TRUE(Draw().commands.empty());
}

TEST_F(HitTestTest, RotatedAndScaledRectanglesHitOnlyInsideTheirShape) {
  engine::Canvas& canvas = MakeCanvas();
  Image& bar = MakeImage(canvas.GetNode(), "bar", {0.0f, 0.0f}, {400.0f, 40.0f});
  bar.GetRectTransform()->rotation = 90.0f;  // now 40 wide and 400 tall
  // The bar now reaches 200 units up but just 20 sideways, so 180 is inside one way and outside
  // the other.
  EXPECT_EQ(HitAt(Centre({0.0f, 180.0f})), &bar);
  EXPECT_EQ(HitAt(Centre({180.0f, 0.0f})), nullptr);
  bar.GetRectTransform()->rotation = 45.0f;
  // This point lies about 141 units along the bar, within its half length of 200. The mirrored
  // point is 141 units across it, far beyond the half width of 20, though the bounding box reaches
  // about 156 both ways.
  EXPECT_EQ(HitAt(Centre({100.0f, 100.0f})), &bar);    // along the diagonal
  EXPECT_EQ(HitAt(Centre({100.0f, -100.0f})), nullptr);  // inside the bounding box, outside the bar
  bar.GetRectTransform()->rotation = 0.0f;
  bar.GetRectTransform()->localScale = {0.5f, 3.0f};  // 200 x 120
  // The half sizes are now 100 and 60, so (90, 55) is just inside and 150 is outside.
  EXPECT_EQ(HitAt(Centre({90.0f, 55.0f})), &bar);
  EXPECT_EQ(HitAt(Centre({150.0f, 0.0f})), nullptr);
}

TEST_F(HitTestTest, HitsFollowTheCanvasScaleOnASmallerWindow) {
  engine::Canvas& canvas = MakeCanvas();
  Image& corner = MakeImage(canvas.GetNode(), "corner", {100.0f, 100.0f}, {200.0f, 200.0f});
  corner.GetRectTransform()->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});  // (0..200, 0..200) in canvas units
  // The 200 unit square now covers 100 pixels, a scale of one half, so pixel 90 is inside and 110
  // is not.
  SetScreen(540, 960);
  EXPECT_EQ(HitAt({90.0f, 90.0f}), &corner);
  EXPECT_EQ(HitAt({110.0f, 90.0f}), nullptr);
}

TEST_F(HitTestTest, MaskedOutPartsOfAChildDoNotTakeThePointer) {
  engine::Canvas& canvas = MakeCanvas();
  Image& viewport = MakeImage(canvas.GetNode(), "viewport", {0.0f, 0.0f}, {200.0f, 200.0f});
  viewport.GetNode().AddComponent<engine::RectMask>();
  // The item spans y from 50 to 250 but the viewport ends at 100. Height 80 lies in both, while
  // 200 lies in the item alone.
  Image& item = MakeImage(viewport.GetNode(), "item", {0.0f, 150.0f}, {100.0f, 200.0f});  // sticks out at the top
  EXPECT_EQ(HitAt(Centre({0.0f, 80.0f})), &item);
  EXPECT_EQ(HitAt(Centre({0.0f, 200.0f})), nullptr);  // item there, but clipped away
}

TEST_F(HitTestTest, IsPointerOverUIFollowsThePointer) {
  EXPECT_FALSE(engine::IsPointerOverUI(*world));  // no UI at all
  engine::Canvas& canvas = MakeCanvas();
  MakeImage(canvas.GetNode(), "button", {0.0f, 0.0f}, {200.0f, 200.0f});
  // Moving without a press is enough, as this query follows the pointer's position and not a
  // capture.
  MoveTo(Centre());
  EXPECT_TRUE(engine::IsPointerOverUI(*world));
  MoveTo(Centre({300.0f, 0.0f}));
  EXPECT_FALSE(engine::IsPointerOverUI(*world));
}

}  // namespace
