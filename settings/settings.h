// The settings library's headers in one include, kept while older includers move over;
// new code includes the header of the part it uses.
#pragma once

#include "city_file.h"
#include "city_messages.h"
#include "settings_store.h"
#include "text_table.h"
#include "texts.h"
