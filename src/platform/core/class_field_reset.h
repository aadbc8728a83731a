#pragma once

#include <functional>

namespace convoy {

class Engine;

// Class-wide (static) fields of the system's components belong to one "program run". A
// class that has them defines one ClassFieldReset at namespace scope in its .cpp; every
// new Engine calls all resets with itself, and its destructor calls them with null, so a
// new Engine starts a new run and nothing points at a dead one.
class ClassFieldReset {
public:
    explicit ClassFieldReset(std::function<void(Engine* engine)> reset);
    // Calls every registered reset, in registration order.
    static void run_all(Engine* engine);
};

}  // namespace convoy
