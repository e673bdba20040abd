// The product's title: in the help, the usage text and the window title.
#pragma once

// A string literal, so that it can join the literals of those texts.
#define KEZ_PRODUCT_TITLE "Varnel's File Compare 3.8"
