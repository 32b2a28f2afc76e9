// The program's table of its own drawn control classes (texts, lines, pictures, tabs). The
// modules that own a class put it in the table before the task window is created; the task
// window registers the whole table with the window layer once, so that every later dialog can
// hold the classes.
#pragma once
#include "platform/winui_types.h"

#include <string>

// Puts a class in the table (a second entry of a name replaces the first).
void add_custom_class(const std::string& name, plat::EventHandler handler);
// Registers every class of the table with the window layer.
void create_all_custom();
