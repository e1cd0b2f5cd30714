#pragma once

class ObjectStore;

// Owner of the application's one object store, "Documents/velmora.db" under the home.
class DBModel
{
public:
    // The shared store, created on first use and kept open for the life of the process.
    static ObjectStore &share();
    // Closes the store and opens it at the current home on next use (tests move the home).
    static void reload();
};
