#pragma once
// The coupler views of TvkTermViews, the service-functions view and the placeholder.
#include "views/term/coupler/CanOpenViews.h"
#include "views/term/coupler/Functions.h"
#include "views/term/coupler/ProfibusViews.h"
#include "views/term/coupler/SerialViews.h"
#include "views/term/coupler/clsSpecificHV2550.h"
#include "views/term/coupler/clsSpecificHV4550.h"
#include "views/term/coupler/clsSpecificHV5050.h"
#include "views/term/coupler/clsSpecificHV5550.h"
#include "views/term/coupler/clsSpecificHV8550.h"
#include "views/term/coupler/clsSpecificRG505.h"
#include "views/term/coupler/clsUnderConstruction.h"
