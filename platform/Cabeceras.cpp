// Empty: its target only compiles the precompiled headers that other targets reuse.
