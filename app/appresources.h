// The pictures, the cursor and the style built into the program.
#pragma once

// Registers them; they live in a static library, whose resource table the linker would drop
// unless something calls this. Safe to call more than once.
void initResources();
