#include "export/export.h"

#include "files/atomic_file.h"

namespace stdcheck {

std::string export_rows(const std::vector<Row>& rows, ExportFormat format,
                        const std::string& path) {
    AtomicFile file(path);
    if (std::string why = file.open(); !why.empty()) return why;
    switch (format) {
        case ExportFormat::kXlsx:
            if (std::string why = write_xlsx(file.temp_path(), rows); !why.empty())
                return file.failure(why);
            break;
        case ExportFormat::kCsv:
            write_csv(file.stream(), rows);
            break;
        case ExportFormat::kJson:
            write_json(file.stream(), rows);
            break;
    }
    return file.commit();
}

}  // namespace stdcheck
