#include "garage/applycarlook.h"

#include <utility>

#include "garage/car_catalogue.h"
#include "garage/look_record.h"
#include "platform/render/renderer_components.h"
#include "progress/alldata.h"

namespace mivrel {

namespace {

// Entry `value` of a texture table, or its first entry when the value lies
// outside it; null when there is no table or it is empty.
const Texture* pick(const std::vector<Texture>* table, int32_t value) {
    if (!table || table->empty()) return nullptr;
    if (value < 0 || static_cast<size_t>(value) >= table->size()) value = 0;
    return &(*table)[static_cast<size_t>(value)];
}

// The renderer on the object itself (not on its children), if there is one.
MeshRenderer* rendererOf(const std::vector<GameObject*>* objects, int car) {
    if (!objects || static_cast<size_t>(car) >= objects->size()) return nullptr;
    GameObject* obj = (*objects)[static_cast<size_t>(car)];
    return obj ? obj->getComponent<MeshRenderer>() : nullptr;
}

void setMainTexture(MeshRenderer* r, size_t material, const Texture* tex) {
    if (!r || !tex || material >= r->materials.size()) return;
    r->materials[material].mainTexture = *tex;
}

int32_t element(std::span<const int32_t> record, int i) {
    return static_cast<size_t>(i) < record.size() ? record[static_cast<size_t>(i)] : 0;
}

}  // namespace

void applycarlook(const CarLookTables& t, int car, std::span<const int32_t> record) {
    if (!carTakesColour(car)) return;  // cars 6 and 9, and no car at all

    MeshRenderer* body = rendererOf(t.bodies, car);
    setMainTexture(body, 0, pick(t.colours[static_cast<size_t>(car)], element(record, kColourElement)));

    const Texture* tyre = pick(t.tires, element(record, kTyreElement));
    for (const std::vector<GameObject*>* wheels : t.wheels) setMainTexture(rendererOf(wheels, car), 0, tyre);

    if (carTakesStyle(car)) setMainTexture(body, 1, pick(t.styles, element(record, kStyleElement)));
}

void applycarlook(const CarLookTables& t, int car) {
    if (!alldata::Instance || !isCarIndex(car)) return;
    applycarlook(t, car, carRecord(std::as_const(*alldata::Instance), car));
}

}  // namespace mivrel
