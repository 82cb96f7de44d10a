#include <fstream>
#include <sstream>

#include "tools/search_site/search_site.h"

namespace search_site {

// Every edition the demo and the tests look up. The first rows keep their
// places, numbers and words: tests count on them. Each row may name its
// 实施日期 and its detail page's 替代情况. A keyword may be a title's words
// (UTF-8 here; a search sends them as percent-encoded GBK), as the site
// searches titles too.
std::vector<Edition> default_fixtures() {
    const std::string moc = "中华人民共和国住房和城乡建设部";
    const std::string ministry = "中华人民共和国建设部";
    const std::string sac = "国家市场监督管理总局 国家标准化管理委员会";
    return {
        {"GBT50001", "GB/T 50001-2017", "房屋建筑制图统一标准", "2017-09-27", moc, "现行",
         "2018-05-01", "代替GB/T 50001-2010"},
        {"GBT50001", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18", moc, "被代替",
         "2011-03-01", "被GB/T 50001-2017代替;代替GB/T 50001-2001"},
        {"GBT50001", "GB/T 50001-2001", "房屋建筑制图统一标准", "2001-11-01", ministry, "废止",
         "2002-03-01"},
        {"GB50016", "GB 50016-2014", "建筑设计防火规范", "2014-08-27", moc, "现行", "2015-05-01",
         "代替GB 50016-2006;GB 50045-95(2005年版)"},
        // The middle of a chain: GBJ 16-87, replaced by this, replaced by GB 50016-2014.
        {"GB50016", "GB 50016-2006", "建筑设计防火规范", "2006-07-12", ministry, "作废",
         "2006-12-01", "被GB 50016-2014代替;代替GBJ 16-87"},
        {"JGJT98", "JGJ/T 98-2010", "砌筑砂浆配合比设计规程", "2010-08-03", moc, "现行",
         "2011-08-01"},
        {"GBT1.1", "GB/T 1.1-2020", "标准化工作导则 第1部分：标准化文件的结构和起草规则",
         "2020-03-31", sac, "现行", "2020-10-01", "代替GB/T 1.1-2009"},
        {"GBT1.1", "GB/T 1.1-2009", "标准化工作导则 第1部分：标准的结构和编写", "2009-06-17",
         "国家质量监督检验检疫总局", "被代替", "2010-01-01", "被GB/T 1.1-2020代替"},
        // The site writes this number with a trailing full-width space.
        {"GBT50104", "GB/T 50104-2010　", "建筑制图标准", "2010-08-18", moc, "现行", "2011-03-01"},
        // No edition of this standard is in force on its own page; a revision
        // of it was replaced under another number.
        {"GB50045", "GB 50045-1995", "高层民用建筑设计防火规范", "1995-05-03", ministry, "废止",
         "1995-11-01"},
        // A look-alike number is listed above the one searched for.
        {"JGJ3", "JGJ 33-2012", "建筑机械使用安全技术规程", "2012-05-03", moc, "现行",
         "2012-11-01"},
        {"JGJ3", "JGJ 3-2010", "高层建筑混凝土结构技术规程", "2010-10-21", moc, "现行",
         "2011-10-01"},
        // The standard moved from a mandatory to a recommended code.
        {"GB50001", "GB/T 50001-2017", "房屋建筑制图统一标准", "2017-09-27", moc, "现行",
         "2018-05-01", "代替GB/T 50001-2010"},
        {"GB50001", "GB 50001-2001", "房屋建筑制图统一标准", "2001-11-01", ministry, "被代替",
         "2002-03-01"},
        {"GB50045", "GB 50045-95(2005年版)", "高层民用建筑设计防火规范", "2005-07-15", ministry,
         "作废", "2005-10-01", "被GB 50016-2014代替"},
        // A new edition listed before it comes into force.
        {"JGJ130", "JGJ 130-2026", "建筑施工扣件式钢管脚手架安全技术规范", "2026-11-20", moc,
         "即将实施", "2027-06-01", "代替JGJ 130-2011"},
        {"JGJ130", "JGJ 130-2011", "建筑施工扣件式钢管脚手架安全技术规范", "2011-01-28", moc,
         "现行", "2011-12-01", "代替JGJ 130-2001;被JGJ 130-2026代替"},
        {"JGJ130", "JGJ 130-2001", "建筑施工扣件式钢管脚手架安全技术规范", "2001-03-12", ministry,
         "作废", "2001-06-01", "被JGJ 130-2011代替"},
        // The site writes a revision in the number.
        {"GB50011", "GB 50011-2010(2016年版)", "建筑抗震设计规范", "2016-07-07", moc, "现行",
         "2016-08-01", "代替GB 50011-2001(2008年版)"},
        {"GB50011", "GB 50011-2001(2008年版)", "建筑抗震设计规范", "2008-07-30", ministry, "作废",
         "2008-07-30", "被GB 50011-2010代替"},
        // The start of a chain of three, replaced under another number.
        {"GBJ16", "GBJ 16-87", "建筑设计防火规范", "1987-08-26", "国家计划委员会", "作废",
         "1988-05-01", "被GB 50016-2006代替"},
        // Abolished, and nothing replaces it.
        {"JGJ117", "JGJ 117-98", "民用建筑修缮工程查勘与设计规程", "1998-09-01", ministry, "废止",
         "1999-03-01"},
        // Partly replaced by a general code, still in force.
        {"GB50222", "GB 50222-2017", "建筑内部装修设计防火规范", "2017-07-31", moc, "现行",
         "2018-04-01", "代替GB 50222-95;自2023-06-01起部分条款被GB 55037-2022代替"},
        {"GB55037", "GB 55037-2022", "建筑防火通用规范", "2022-12-27", moc, "现行", "2023-06-01"},
        // Two editions, each replaced by the other: a chain that loops.
        {"ZZ9001", "ZZ 9001-2001", "环路甲规程", "2001-01-01", "演示部门", "作废", "2001-06-01",
         "被ZZ 9002-2002代替"},
        {"ZZ9002", "ZZ 9002-2002", "环路乙规程", "2002-01-01", "演示部门", "作废", "2002-06-01",
         "被ZZ 9001-2001代替"},
        // Replaced by an edition whose detail link is dead.
        {"ZZ9003", "ZZ 9003-2003", "断链甲规程", "2003-01-01", "演示部门", "作废", "2003-06-01",
         "被ZZ 9004-2004代替"},
        {"ZZ9004", "ZZ 9004-2004", "断链乙规程", "2004-01-01", "演示部门", "作废", "2004-06-01",
         "被ZZ 9005-2005代替", true},
        // Replaced by an edition that is replaced in turn, though its page names
        // nothing in its place: the chain ends neither current nor withdrawn.
        {"ZZ9006", "ZZ 9006-2006", "悬链甲规程", "2006-01-01", "演示部门", "作废", "2006-06-01",
         "被ZZ 9007-2007代替"},
        {"ZZ9007", "ZZ 9007-2007", "悬链乙规程", "2007-01-01", "演示部门", "被代替", "2007-06-01",
         "代替ZZ 9006-2006"},
        // A search by a standard's name, as people know it: the site lists an
        // older edition above the one in force, whose number names its revision.
        {"建筑设计防火规范", "GB 50016-2006", "建筑设计防火规范", "2006-07-12", ministry, "作废",
         "2006-12-01", "被GB 50016-2014代替;代替GBJ 16-87"},
        {"建筑设计防火规范", "GB 50016-2014(2018年版)", "建筑设计防火规范", "2018-03-30", moc,
         "现行", "2018-10-01", "代替GB 50016-2014"},
    };
}

bool load_fixtures(const std::string& path, std::vector<Edition>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read fixtures file " + path;
        return false;
    }
    out.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            fields.push_back(cell);
        if (fields.size() < 6 || fields.size() > 9 || (fields.size() == 9 && fields[8] != "dead")) {
            error = path + ":" + std::to_string(number) +
                    ": expected 6 to 9 tab-separated fields (the ninth, when given, \"dead\")";
            return false;
        }
        fields.resize(9);
        out.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6],
                       fields[7], fields[8] == "dead"});
    }
    return true;
}

}  // namespace search_site
