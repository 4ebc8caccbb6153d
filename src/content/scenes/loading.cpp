// The loading screen: three dots over a dark backdrop.
#include "content/scenes/scenes.h"
#include "flow/loading.h"
#include "platform/scene/scene.h"

namespace mivrel {

void buildLoading(Scene& s) {
    GameObject& root = s.createObject("loading");
    auto& script = root.addComponent<loading>();
    for (int i = 0; i < 3; ++i) {
        GameObject& dot = s.createObject("dot" + std::to_string(i), &root.transform());
        dot.setActive(false);
        script.dots.push_back(&dot);
    }
}

}  // namespace mivrel
