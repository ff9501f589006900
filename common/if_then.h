/*
 * Picks one of two values; both arguments are evaluated before the call, unlike with a bare ?:.
 */
#pragma once
#include <string>

namespace velnoris {

inline std::string IfThenStr(bool flag, const std::string& whenTrue, const std::string& whenFalse) {
  return flag ? whenTrue : whenFalse;
}
inline int IfThenInt(bool flag, int whenTrue, int whenFalse) { return flag ? whenTrue : whenFalse; }

}  // namespace velnoris
