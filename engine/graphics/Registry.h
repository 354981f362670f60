#pragma once

#include <algorithm>
#include <vector>

namespace Engine {

// Every live instance of a render component, so the renderer and the camera
// brain find them without walking the scene. Instances add themselves on
// construction and leave on destruction; callers check IsActiveAndEnabled.
template <typename T>
class Registry {
public:
    static std::vector<T*>& All() {
        static std::vector<T*> all;
        return all;
    }
    static void Add(T* item) { All().push_back(item); }
    static void Remove(T* item) {
        auto& all = All();
        auto it = std::find(all.begin(), all.end(), item);
        if (it != all.end()) all.erase(it);  // keeps creation order (draw order, "first camera")
    }
};

}  // namespace Engine
