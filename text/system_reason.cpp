/*
 * Maps an errno value to a fixed message through one switch, with several codes sharing a text:
 * EACCES with EPERM, EBUSY with ETXTBSY, EMFILE with ENFILE, and ENXIO with ENODEV.
 */
#include "text/system_reason.h"

#include <cerrno>

namespace text {

std::string system_reason(int error) {
    switch (error) {
        case ENOENT:
            return "没有这个文件或文件夹";
        case EACCES:
        case EPERM:
            return "没有权限";
        case EROFS:
            return "文件系统只读";
        case ENOSPC:
            return "磁盘已满";
        case EDQUOT:
            return "超出磁盘配额";
        case EFBIG:
            return "文件过大";
        case EISDIR:
            return "这是一个文件夹";
        case ENOTDIR:
            return "路径中有一段不是文件夹";
        case ENAMETOOLONG:
            return "文件名过长";
        case ELOOP:
            return "符号链接过多";
        case EEXIST:
            return "文件已存在";
        case EBUSY:
        case ETXTBSY:
            return "文件正被使用";
        case EIO:
            return "读写出错";
        case ENOMEM:
            return "内存不足";
        case EMFILE:
        case ENFILE:
            return "打开的文件过多";
        case EPIPE:
            return "管道已关闭";
        case EXDEV:
            return "不在同一个文件系统上";
        case EINVAL:
            return "参数无效";
        case EAGAIN:
            return "暂时无法进行";
        case ENXIO:
        case ENODEV:
            return "没有这个设备";
        default:
            // Any other code, zero and negative numbers included, lands here and is shown as its
            // decimal value after a fixed prefix, so every input gives a non-empty text.
            return "系统错误 " + std::to_string(error);
    }
}

}  // namespace text
