#pragma once

#include <QLatin1String>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace kirlator::test {

// The descendant of `parent` with this object name and type. A missing one ends the
// test program with a message naming it, rather than a null pointer crashing later.
template <class T>
T* child(const QObject* parent, const char* name) {
  T* found = parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
  if (!found) {
    std::fprintf(stderr, "no child \"%s\" of type %s under %s\n", name, typeid(T).name(),
                 parent ? parent->metaObject()->className() : "a null parent");
    std::abort();
  }
  return found;
}

}  // namespace kirlator::test
