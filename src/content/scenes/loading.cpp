// The loading screen: the game's name over a dark backdrop, and three dots
// below it that appear one after another while the next scene loads.
#include "flow/loading.h"
#include "content/scenes/scenes.h"
#include "content/ui_kit.h"
#include "platform/scene/scene.h"

namespace mivrel {

void buildLoading(Scene& s) {
    GameObject& root = s.createObject("loading");
    auto& script = root.addComponent<loading>();

    GameObject& canvas = makeCanvas(s, "loadingcanvas");
    GameObject& backdrop = makeCanvasPanel(s, "backdrop", &canvas.transform(), stretch(), uicolors::kBackdrop, false);
    Transform* b = &backdrop.transform();
    // A band of lighter colour across the middle, like a road at night.
    makeCanvasPanel(s, "band", b, {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {0, 220}}, {0.09f, 0.1f, 0.13f, 1},
                    false);
    // Its centre line, dashed, from the middle out past the widest screen.
    for (int i = -14; i <= 14; ++i)
        makeCanvasPanel(s, "dash" + std::to_string(i + 14), b, at(kCenter, {i * 80.0f, -92}, {46, 5}),
                        uicolors::kAccent, false);
    GameObject& title = makeText(s, "title", b, at(kCenter, {0, 48}, {900, 110}), "MIVREL", 84);
    Text& t = *title.getComponent<Text>();
    t.bold = true;
    t.shadow = true;

    for (int i = 0; i < 3; ++i) {
        GameObject& dot = makeImage(s, "dot" + std::to_string(i), b, at(kCenter, {-44.0f + 44.0f * i, -40}, {22, 22}),
                                    discTexture(), uicolors::kText);
        dot.setActive(false);
        script.dots.push_back(&dot);
    }
}

}  // namespace mivrel
