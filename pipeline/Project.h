#pragma once
// One composition: three texts, the song-level stage choices (a structure
// script and an arrangement script, each with its seed) and the Song they
// generate. Every stage reseeds the one generator with a stored seed, so a
// project regenerates the same song for as long as its scripts are unchanged.
#include <cstdint>
#include <string>

class ProjectFile;
class Song;
struct ScriptEntry;

class Project {
public:
    // A new project: runs the structure stage (and the tempo draw) and the stages
    // below it. With makeCurrent it becomes the application's current project
    // before any script runs (App then owns it, so allocate it with new and do not
    // delete it yourself) and runs the whole pipeline; without, it is a preview
    // owned by the caller that stops after the ornamentation (no tracks, no notes).
    Project(ScriptEntry* structureScript, int32_t structureSeed, ScriptEntry* arrangementScript,
            int32_t arrangementSeed, bool makeCurrent);
    ~Project();

    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // Reads a project file into a new project. On success the new project becomes
    // the current one (replacing and deleting the previous one; App owns it) and is
    // regenerated from its stored structure and seeds; the answer is that project.
    // On failure the answer is null, `error` names the file and what was wrong,
    // and the current project is left as it was. The file is read once; `content`,
    // when given, receives what it held (the script names as stored, for example).
    static Project* Load(const std::string& path, std::string& error, ProjectFile* content = nullptr);

    // Regenerates everything below the structure: the unique part and part stages,
    // and with `full` also the arrangement, the render stage and the note collection.
    void RunScripts(bool full);

    // Makes the song's structure again with the structure script as it is now built and
    // the same seed, as a new project of this script and seed would have it, but keeps
    // the song's tempo: the unique parts and parts are new objects (their stage scripts
    // and seeds drawn again), the arrangement is emptied. RunScripts(true) follows.
    void RemakeStructure();

    // Writes the project file safely (see ProjectFile::Write); false with `error`.
    bool Save(const std::string& path, std::string& error) const;

    // Whether the entry is the structure or arrangement script, a render event's
    // script or a stage script of a unique part.
    bool UsesScript(const ScriptEntry* entry) const;
    // Playing time in whole seconds; 0 without a song.
    int LengthSeconds() const;

    // The file's content of this project, and the reverse: fills a fresh song from
    // it, resolving script names by closest match in their categories.
    ProjectFile ToFile() const;
    void FromFile(const ProjectFile& file);

    ScriptEntry* m_StructureScript = nullptr;
    int32_t m_StructureSeed = 0;
    ScriptEntry* m_ArrangementScript = nullptr;
    int32_t m_ArrangementSeed = 0;
    Song* m_Song = nullptr;  // owned: one reference
    std::string m_Title = "Random Song";
    std::string m_Author = "Enter author here";
    std::string m_Notes = "Enter you notes here";

private:
    Project();  // an empty song, for loading
    void RunStructureStage();
    void RunArrangementStage();
    void MakeCurrent();
};
