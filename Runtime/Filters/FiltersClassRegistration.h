#pragma once
// Registers the classes of the meshes, renderers and particles subsystem.
void RegisterFiltersClasses();
