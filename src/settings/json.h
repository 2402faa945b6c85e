// The JSON value type used for settings and theme records (keys keep order).
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

inline QString qstr(const std::string &s) { return QString::fromStdString(s); }
inline std::string sstr(const QString &s) { return s.toStdString(); }
