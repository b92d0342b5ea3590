#pragma once
// Registers every embedded resource set; call once at program start (before reading ":/...").
void quillet_resources_init();
