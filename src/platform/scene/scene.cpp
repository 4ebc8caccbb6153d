/*
 * Owns a scene's objects and takes their scripts from attachment through waking, starting,
 * per-frame hooks, delayed calls and tasks to removal. An attached script joins the walk lists at
 * once, but awakes only when no build is open and its object is active, and gets per-frame hooks
 * only after runStarts has started it. Destroying merely flags objects; endFrame, after the
 * modules' frameEnd, detaches and frees the flagged ones. Walks over the script lists hold a
 * ListWalk, so a script released by a hook leaves a null entry and the indices stay valid.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/scene/engine.h"

namespace mivrel {

// Scope guard counting nested walks. A walk begun inside a hook raises the depth to 2 and brings
// it back to 1 on leaving, so the outer walk's entries are not moved. Copying is barred because a
// copy would lower the count without having raised it.
class Scene::ListWalk {
public:
    explicit ListWalk(Scene& s) : s_(s) { ++s_.walkDepth_; }
    ~ListWalk() {
        if (--s_.walkDepth_ == 0 && s_.listHoles_) s_.closeListHoles();
    }
    ListWalk(const ListWalk&) = delete;
    ListWalk& operator=(const ListWalk&) = delete;

private:
    Scene& s_;
};

// awaitingAwake_ is left out because release() never punches holes in it.
void Scene::closeListHoles() {
    listHoles_ = false;
    for (auto* list : {&behaviours_, &fixedList_, &updateList_, &lateList_})
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
}

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Objects go before the modules, so components are detached while the modules still exist.
    // moduleOrder_ holds bare pointers into modules_ and is emptied ahead of it.
    clear();
    moduleOrder_.clear();
    modules_.clear();
}

GameObject& Scene::createObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, name));
    GameObject& g = *objects_.back();
    if (parent) g.transform().setParent(parent, false);
    return g;
}

GameObject& Scene::instantiate(const Template& t) {
    // The build bracket holds back awake until the template has put the whole object together.
    // Inside an outer build the scripts keep waiting until that one ends.
    beginBuild();
    GameObject& g = t(*this);
    endBuild();
    return g;
}

GameObject& Scene::instantiate(const Template& t, Vec3 position, Quat rotation) {
    beginBuild();
    GameObject& g = t(*this);
    // The pose is set before endBuild so that awake already sees the final position.
    g.transform().setPositionAndRotation(position, rotation);
    endBuild();
    return g;
}

void Scene::destroy(GameObject& obj) {
    if (obj.destroyed_) return;
    std::vector<Transform*> stack{&obj.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Each descendant gets its own flag, since lookups, hooks and removal test only the object
        // itself and never its parents.
        t->gameObject().destroyed_ = true;
        for (Transform* c : t->children()) stack.push_back(c);
    }
    anyDestroyed_ = true;
}

void Scene::destroy(GameObject& obj, float seconds) {
    if (seconds <= 0) {
        destroy(obj);
        return;
    }
    // The due time is absolute: a call at game time 10 with 2.5 seconds stores 12.5, and the first
    // endFrame whose time reaches that flags the object.
    timedDestroys_.push_back({&obj, Engine::get().time().time + seconds});
}

GameObject* Scene::findWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

GameObject* Scene::find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

// ------------------------------------------------------------- lifecycle

void Scene::behaviourAttached(Behaviour& b) {
    // Every script enters all three hook lists, whatever it implements; runHookList later drops it
    // from those whose hook it does not want.
    behaviours_.push_back(&b);
    fixedList_.push_back(&b);
    updateList_.push_back(&b);
    lateList_.push_back(&b);
    if (building()) awaitingAwake_.push_back(&b);
    else awakeIfReady(b);
}

void Scene::awakeIfReady(Behaviour& b) {
    if (b.awoken_ || b.gameObject().destroyed_ || !b.gameObject().activeInHierarchy()) return;
    // Marked before the call, so an awake that switches its own object off and on again cannot run
    // twice. A script skipped because its object is inactive stays unmarked and gets another
    // chance through objectActivated.
    b.awoken_ = true;
    b.awake();
}

void Scene::objectActivated(GameObject& obj) {
    if (building()) return;  // endBuild wakes whatever is active then
    for (auto& c : obj.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) awakeIfReady(*b);
}

void Scene::beginBuild() { ++buildDepth_; }

void Scene::endBuild() {
    // Only the outermost end wakes scripts: depth 2 drops to 1 and returns, depth 1 drops to 0 and
    // goes on. An end without a matching begin is ignored.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    // Awake may create objects of its own; those wake at once.
    std::vector<Behaviour*> waiting;
    // Taken out first because an awake that instantiates a template opens and closes a build of
    // its own, which fills and empties awaitingAwake_ while this loop runs.
    waiting.swap(awaitingAwake_);
    for (Behaviour* b : waiting) awakeIfReady(*b);
}

void Scene::beginOffThreadBuild() {
    offThread_ = true;
    beginBuild();
}

void Scene::deferAttach(Component& c) {
    c.attachPending_ = true;
    deferredAttach_.push_back(&c);
}

void Scene::finishOffThreadBuild() {
    // From here offThreadBuild() reads false, while building() stays true until endBuild. The
    // deferred onAttached calls therefore all come before the awakes that waited for this build.
    offThread_ = false;
    std::vector<Component*> waiting;
    waiting.swap(deferredAttach_);
    for (Component* c : waiting) {
        c->attachPending_ = false;
        c->onAttached();
    }
    endBuild();
}

void Scene::prepareModulesOffThread() {
    // Indexed rather than iterated: a module that asks for another one not yet made appends to
    // moduleOrder_, and the newcomer then gets its turn in the same loop.
    for (size_t i = 0; i < moduleOrder_.size(); ++i) moduleOrder_[i]->prepareOffThread();
}

void Scene::notifyBuilt() {
    for (size_t i = 0; i < moduleOrder_.size(); ++i) moduleOrder_[i]->sceneBuilt();
}

void Scene::runStarts() {
    ListWalk walk(*this);
    // The size is read again each time, so a script attached and awoken by another's start is
    // started in this same pass. Disabled or inactive scripts stay unstarted and are tried at the
    // next call.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || b->started_ || !b->awoken_ || !b->enabled_ || b->gameObject().destroyed_) continue;
        if (!b->gameObject().activeInHierarchy()) continue;
        b->started_ = true;
        b->start();
    }
}

namespace {
// Calls the hook on every live, started, enabled script of the list, then
// drops those that turned out not to use it. The caller holds a ListWalk, so
// entries are never moved during the walk (a script that leaves leaves a
// hole); scripts added during the walk wait for the next one.
// Returns whether it left holes.
template <class Call>
bool runHookList(std::vector<Behaviour*>& list, Behaviour::Hook hook, Call call) {
    const size_t n = list.size();
    bool drop = false;
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b) continue;
        if (!b->wantsHook(hook)) {
            drop = true;
            continue;
        }
        if (!b->started() || !b->isActiveAndEnabled() || b->gameObject().destroyed()) continue;
        call(*b);
        // Asked again because the answer may change during the call. The entry is only noted here;
        // all such entries are nulled together after the walk.
        if (!b->wantsHook(hook)) drop = true;
    }
    if (drop)
        for (Behaviour*& b : list)
            if (b && !b->wantsHook(hook)) b = nullptr;  // closed with the other holes
    return drop;
}
}  // namespace

void Scene::runFixedUpdate() {
    ListWalk walk(*this);
    // The flag is set while the walk is still alive, so its destructor closes the holes on return,
    // or leaves them to an outer walk.
    if (runHookList(fixedList_, Behaviour::kFixedUpdate, [](Behaviour& b) { b.fixedUpdate(); })) listHoles_ = true;
}

void Scene::stepModules(float dt) {
    for (SceneModule* m : moduleOrder_) m->fixedStep(dt);
}

void Scene::runUpdate() {
    ListWalk walk(*this);
    if (runHookList(updateList_, Behaviour::kUpdate, [](Behaviour& b) { b.update(); })) listHoles_ = true;
}

void Scene::runLateUpdate() {
    ListWalk walk(*this);
    if (runHookList(lateList_, Behaviour::kLateUpdate, [](Behaviour& b) { b.lateUpdate(); })) listHoles_ = true;
}

void Scene::runDelayedCallsAndTasks(double now, uint64_t frameNo) {
    ListWalk walk(*this);
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || b->gameObject().destroyed_) continue;
        // Delayed calls run even while the script is disabled.
        for (;;) {
            // Searched afresh after each call, because the call may add or remove pending entries.
            // Calls due together run in list order, not by due time. The small margin absorbs
            // rounding in the summed times.
            auto due = std::find_if(b->pending_.begin(), b->pending_.end(),
                                    [now](const Behaviour::PendingCall& c) { return c.due <= now + 1e-9; });
            if (due == b->pending_.end()) break;
            // Copied because the entry may be erased on the next lines, before the name is looked
            // up.
            std::string name = due->name;
            // Stepping from the old due time keeps the rhythm and catches up after a long frame:
            // due 1.0, repeat 0.5 and now 2.1 give three calls, leaving the next at 2.5.
            if (due->repeat > 0) due->due += due->repeat;
            else b->pending_.erase(due);
            auto fn = b->calls_.find(name);
            if (fn != b->calls_.end()) fn->second();
            if (b->gameObject().destroyed_) break;
        }
        if (b->tasks_.empty() || !b->gameObject().activeInHierarchy()) continue;
        std::vector<Task> running;
        // Swapped out so that a task started during a resume lands in the emptied list and cannot
        // move the one being walked.
        running.swap(b->tasks_);
        for (Task& t : running) {
            t.resumeIfDue(now, frameNo);
            if (b->gameObject().destroyed_ || !b->gameObject().activeInHierarchy()) break;
        }
        bool alive = !b->gameObject().destroyed_ && b->gameObject().activeInHierarchy();
        if (alive) {
            // Keep the unfinished ones, ahead of any started while resuming.
            std::vector<Task> keep;
            for (Task& t : running)
                if (!t.done()) keep.push_back(std::move(t));
            for (Task& t : b->tasks_) keep.push_back(std::move(t));
            b->tasks_.swap(keep);
        }
        // The tasks of a script whose object went away end here (`running` goes).
    }
}

void Scene::endFrame(double now) {
    if (!timedDestroys_.empty()) {
        auto it = timedDestroys_.begin();
        while (it != timedDestroys_.end()) {
            if (it->due <= now + 1e-9) {
                GameObject* g = it->obj;
                it = timedDestroys_.erase(it);
                // The pointer is only compared until it is found among this scene's objects, and
                // followed after that.
                bool live = std::any_of(objects_.begin(), objects_.end(), [g](auto& o) { return o.get() == g; });
                if (live) destroy(*g);
            } else {
                ++it;
            }
        }
    }
    // Modules run before removal, so objects flagged this frame still exist when frameEnd looks at
    // them.
    for (SceneModule* m : moduleOrder_) m->frameEnd();
    removeDestroyed();
}

void Scene::removeDestroyed() {
    if (!anyDestroyed_) return;
    // Lowered before the work, so a destroy issued while scripts are detached raises it again and
    // brings another round.
    anyDestroyed_ = false;
    // Scripts' onDestroy may destroy more objects; repeat until settled.
    for (int round = 0; round < 8; ++round) {
        std::vector<GameObject*> dying;
        for (auto& o : objects_)
            if (o->destroyed_) dying.push_back(o.get());
        if (dying.empty()) break;
        // All dying objects are detached before any is freed, so a script's teardown can still
        // reach the others.
        for (GameObject* g : dying) g->detachAll();
        auto gone = [](Behaviour* b) { return !b || b->gameObject().destroyed_; };
        // The tests read the flag through the stored pointers, so the lists must be purged before
        // the objects are erased below.
        for (auto* list : {&behaviours_, &fixedList_, &updateList_, &lateList_, &awaitingAwake_})
            list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
        timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                            [](const TimedDestroy& d) { return d.obj->destroyed_; }),
                             timedDestroys_.end());
        for (GameObject* g : dying) {
            Transform* p = g->transform().parent();
            // Only a surviving parent needs its child list mended; a dying one goes together with
            // its list.
            if (p && !p->gameObject().destroyed_) {
                auto& sib = p->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), &g->transform()), sib.end());
            }
        }
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                       objects_.end());
        if (!anyDestroyed_) break;
        anyDestroyed_ = false;
    }
}

void Scene::clear() {
    // Flagging everything directly lets removeDestroyed detach all objects in one round before it
    // frees them.
    for (auto& o : objects_) o->destroyed_ = true;
    anyDestroyed_ = true;
    removeDestroyed();
    objects_.clear();
}

void Scene::adopt(std::unique_ptr<GameObject> obj) {
    // Only this object changes scene; its children need calls of their own. Its scripts rejoin the
    // lists without passing awakeIfReady and keep their awoken and started marks, so neither hook
    // repeats.
    obj->scene_ = this;
    for (auto& c : obj->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            behaviours_.push_back(b);
            fixedList_.push_back(b);
            updateList_.push_back(b);
            lateList_.push_back(b);
        }
    objects_.push_back(std::move(obj));
}

std::unique_ptr<GameObject> Scene::release(GameObject& obj) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& o) { return o.get() == &obj; });
    // An object this scene does not hold yields null and changes nothing. Otherwise the caller
    // owns the result, whose scene_ still points here until adopt() changes it.
    if (it == objects_.end()) return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    objects_.erase(it);
    // The null test is needed because an earlier release during the same walk may already have
    // left holes.
    auto mine = [&](Behaviour* b) { return b && &b->gameObject() == &obj; };
    // Scripts still waiting for this scene's build to end stay on its wake
    // list: an object marked to survive while the scene builds wakes with it.
    for (auto* list : {&behaviours_, &fixedList_, &updateList_, &lateList_}) {
        if (walkDepth_ > 0) {
            std::replace_if(list->begin(), list->end(), mine, nullptr);
            listHoles_ = true;
        } else {
            list->erase(std::remove_if(list->begin(), list->end(), mine), list->end());
        }
    }
    return out;
}

}  // namespace mivrel
