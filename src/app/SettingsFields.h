#pragma once

#include "common/IniFile.h"

#include <QString>
#include <QVector>

#include <variant>

// One stored value of a settings model: where it lives in the INI file and
// which member of the model holds it. A settings model lists its fields once;
// loading and saving walk that list.
template <class Model> struct SettingsField {
    using Member = std::variant<bool Model::*, int Model::*, QString Model::*>;

    QString section; // spelled exactly as the program writes it
    QString key;
    Member member;
    // Integers outside [minimum, maximum] read as the default (a list index
    // beyond its list, a damaged value). No range when maximum < minimum.
    int minimum = 0;
    int maximum = -1;
    bool written = true; // false for a value that another model writes
};

// Reads every field; a missing or unreadable value keeps the model's default.
template <class Model>
Model ReadSettingsFields(const IniFile &ini, const QVector<SettingsField<Model>> &fields)
{
    const Model defaults;
    Model model;
    for (const SettingsField<Model> &field : fields) {
        if (auto b = std::get_if<bool Model::*>(&field.member)) {
            model.*(*b) = ini.readBool(field.section, field.key, defaults.*(*b));
        } else if (auto i = std::get_if<int Model::*>(&field.member)) {
            const int value = ini.readInteger(field.section, field.key, defaults.*(*i));
            const bool ranged = field.maximum >= field.minimum;
            const bool inRange = value >= field.minimum && value <= field.maximum;
            model.*(*i) = !ranged || inRange ? value : defaults.*(*i);
        } else if (auto s = std::get_if<QString Model::*>(&field.member)) {
            model.*(*s) = ini.readString(field.section, field.key, defaults.*(*s));
        }
    }
    return model;
}

// Writes every written field in the order of the list.
template <class Model>
void WriteSettingsFields(IniFile &ini, const QVector<SettingsField<Model>> &fields,
                         const Model &model)
{
    for (const SettingsField<Model> &field : fields) {
        if (!field.written)
            continue;
        if (auto b = std::get_if<bool Model::*>(&field.member))
            ini.writeBool(field.section, field.key, model.*(*b));
        else if (auto i = std::get_if<int Model::*>(&field.member))
            ini.writeInteger(field.section, field.key, model.*(*i));
        else if (auto s = std::get_if<QString Model::*>(&field.member))
            ini.writeString(field.section, field.key, model.*(*s));
    }
}
