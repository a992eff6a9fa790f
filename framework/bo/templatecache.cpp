/*
 * Keeps one parsed parameter file and hands out a pointer into its own storage, so a later re-read
 * or Clear changes what an earlier caller still holds. Get calls the reader whenever the path or a
 * fresh stat stamp differs from the kept one.
 */
#include "framework/bo/templatecache.h"

#include <sys/stat.h>

#include "platform/win32/fileio.h"

namespace OrvFDT {

bool ParameterTemplateCache::Stamp::operator==(const Stamp& o) const
{
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
}

bool ParameterTemplateCache::StampOf(const std::string& path, Stamp& out)
{
    struct stat st {};
    if (::stat(orvplat::MapPath(path).c_str(), &st) != 0)
        return false;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.modified = st.st_mtim;
    out.changed = st.st_ctim;
    return true;
}

const ParameterFile* ParameterTemplateCache::Get(const std::string& path,
                                                 const std::function<bool(ParameterFile&)>& read)
{
    // Taken before the read: a change made while it reads shows next time.
    Stamp now;
    const bool stamped = StampOf(path, now);
    if (m_valid && stamped && path == m_path && now == m_stamp)
        return &m_file;
    // Dropped before the read, so that after a failed read no later call takes the old contents
    // for current.
    m_valid = false;
    ParameterFile file;
    if (!read(file))
        return nullptr;
    m_file = std::move(file);
    m_path = path;
    m_stamp = now;
    // Without a stamp the contents are still returned, but the next call reads again.
    m_valid = stamped;
    return &m_file;
}

void ParameterTemplateCache::Clear()
{
    m_valid = false;
    m_file = ParameterFile{};
}

}  // namespace OrvFDT
