// Project search against rg alone and grep -rn: time to the first and to the
// last result; and the longest GUI-thread slice of a match count in 20 MB.
//
// Usage: project_search_bench [--runs N] [--skip-generated] [TREE QUERY FLAGS]...
// FLAGS: "-" plain and case-sensitive, "i" case-blind, "r" a pattern, "ri" both.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "editor/find_match.h"
#include "sidebar/project_search.h"

namespace {

// first_ms stays at -1 until the first batch or output chunk arrives, and the callbacks set it
// only while it is still negative. results counts matches for an engine and newline-ended output
// lines for a program.
struct Timing {
    double first_ms = -1;
    double last_ms = 0;
    int results = 0;
};

// Takes its copy by value, so sorting leaves the caller's vector alone. An empty vector gives -1.
// With an even count the upper middle is taken: sorted [1, 2, 3, 4] gives index 2, so 3.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Query flags: "" plain and case-sensitive, "i" case-blind, "r" a pattern.
FindOptions options_of(const QString &flags)
{
    // Only the letters 'i' and 'r' count, so "-" and "" both mean plain and case-sensitive, and
    // "ri" means a case-blind pattern. whole_word keeps its default.
    FindOptions options;
    options.case_sensitive = !flags.contains(QLatin1Char('i'));
    options.regex = flags.contains(QLatin1Char('r'));
    return options;
}

// One search through `engine`, which may have searched the tree before, as the
// panel's engine does.
Timing run_engine(ProjectSearch &engine, const QString &tree, const QString &query,
                  const QString &flags)
{
    // Both connections use `loop` as their context. They go away when the loop is destroyed on
    // return, so an engine reused across calls never fires lambdas that refer to a dead `timing`.
    Timing timing;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&engine, &ProjectSearch::matches_found, &loop,
                     [&](const QVector<ProjectMatch> &batch) {
                         if (timing.first_ms < 0)
                             timing.first_ms = clock.nsecsElapsed() / 1e6;
                         timing.results += batch.size();
                     });
    QObject::connect(&engine, &ProjectSearch::finished, &loop, [&] {
        timing.last_ms = clock.nsecsElapsed() / 1e6;
        loop.quit();
    });
    ProjectSearchRequest request;
    request.root = tree;
    request.query = FindQuery(query, options_of(flags));
    // The clock starts just before the request, so first_ms and last_ms are both measured from the
    // start call.
    clock.start();
    engine.start(request);
    // Returns only after finished has quit the loop. Batches that arrive before that are counted
    // in the meantime.
    loop.exec();
    return timing;
}

// A search through an engine of its own: the first in the tree since the
// program started.
Timing run_fresh_engine(ProjectSearch::Backend backend, const QString &tree, const QString &query,
                        const QString &flags)
{
    // The engine is destroyed on return, so each call pays the first walk of the tree that
    // bench_tree describes.
    ProjectSearch engine;
    engine.set_backend(backend);
    return run_engine(engine, tree, query, flags);
}

// A program's time to its first output byte and to its exit.
Timing run_program(const QString &program, const QStringList &args)
{
    QProcess process;
    Timing timing;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        // The first chunk of output marks the first result. Each chunk adds its newline count, and
        // one output line stands for one result.
        if (timing.first_ms < 0)
            timing.first_ms = clock.nsecsElapsed() / 1e6;
        const QByteArray out = process.readAllStandardOutput();
        timing.results += out.count('\n');
    });
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                     [&] {
                         // Output still buffered at exit is drained here, so the line count
                         // includes it.
                         timing.results += process.readAllStandardOutput().count('\n');
                         timing.last_ms = clock.nsecsElapsed() / 1e6;
                         loop.quit();
                     });
    // Error messages such as unreadable files are thrown away, so they neither reach the report
    // nor count as results.
    process.setStandardErrorFile(QProcess::nullDevice());
    clock.start();
    process.start(program, args);
    loop.exec();
    return timing;
}

double median_last(const QVector<Timing> &runs)
{
    QVector<double> last;
    for (const Timing &t : runs)
        last << t.last_ms;
    return median(last);
}

void report(const char *name, const QVector<Timing> &runs)
{
    QVector<double> first, last;
    for (const Timing &t : runs) {
        first << t.first_ms;
        last << t.last_ms;
    }
    // The result count is the last run's, not a median. It is 0 when there were no runs, and then
    // both medians print -1.
    std::printf("  %-22s first %8.1f ms   last %8.1f ms   results %d\n", name, median(first),
                median(last), runs.isEmpty() ? 0 : runs.last().results);
    // Flushed per line so each result shows while the next, possibly long, search runs.
    std::fflush(stdout);
}

void bench_tree(const QString &tree, const QString &query, const QString &flags, int runs)
{
    const FindOptions options = options_of(flags);
    std::printf("\n%s, %s%s \"%s\" (medians of %d runs, page cache warm)\n", qPrintable(tree),
                options.case_sensitive ? "" : "case-blind ", options.regex ? "pattern" : "text",
                qPrintable(query), runs);
    // An empty program path skips every rg measurement below, the ripgrep engine's included. Only
    // the built-in engine and grep are then reported.
    const QString rg = ProjectSearch::ripgrep_program();
    // Output lines: rg's and grep's are matching lines; ours are matches.
    // rg alone gets the options of its fastest run that gives the same lines.
    QStringList rg_args = {"-n",       "--no-config", "--hidden", "--no-ignore", "--max-filesize",
                           "10485760", "--glob",      "!.git"};
    // --hidden, --no-ignore and the .git exclusion make rg walk what grep -r walks, apart from
    // .git. Files over 10 MiB (10485760 bytes) are skipped. --pcre2 runs patterns in Perl syntax,
    // as grep -P does.
    rg_args << (options.case_sensitive ? "--case-sensitive" : "--ignore-case")
            << (options.regex ? "--pcre2" : "--fixed-strings") << "--regexp" << query << tree;
    QStringList grep_args = {options.regex ? "-rnP" : "-rnF"};
    if (!options.case_sensitive)
        grep_args << "-i";
    // "--" ends the options, so a query that starts with '-' is taken as the query.
    grep_args << "--" << query << tree;
    QVector<Timing> ours_rg, ours_rg_first, ours_builtin, rg_alone, grep;
    // The ripgrep engine's walk reads every file the first time, to find
    // those rg would misread; later searches read only the files that changed.
    ProjectSearch rg_engine;
    rg_engine.set_backend(ProjectSearch::Backend::Ripgrep);
    ProjectSearch builtin_engine;
    builtin_engine.set_backend(ProjectSearch::Backend::BuiltIn);
    // Neither warm-up result is kept. The rg engine's first walk happens here, so ours_rg measures
    // repeated searches only.
    run_engine(builtin_engine, tree, query, flags);  // warms the page cache
    if (!rg.isEmpty())
        run_engine(rg_engine, tree, query, flags);
    // Within each run the contenders take turns, so a slow spell on the machine falls on all of
    // them alike.
    for (int i = 0; i < runs; ++i) {
        if (!rg.isEmpty()) {
            ours_rg << run_engine(rg_engine, tree, query, flags);
            ours_rg_first << run_fresh_engine(ProjectSearch::Backend::Ripgrep, tree, query, flags);
            rg_alone << run_program(rg, rg_args);
        }
        ours_builtin << run_engine(builtin_engine, tree, query, flags);
        grep << run_program(QStringLiteral("grep"), grep_args);
    }
    if (!rg.isEmpty()) {
        report("ours, ripgrep engine", ours_rg);
        report("  first in the tree", ours_rg_first);
        report("rg alone", rg_alone);
    }
    report("ours, built-in engine", ours_builtin);
    report("grep -rn", grep);
    if (!rg.isEmpty()) {
        // Each figure is a median last-result time divided by rg alone's. Above 1 means slower
        // than rg.
        std::printf("  last result / rg alone: ripgrep engine %.2f (first in the tree %.2f), "
                    "built-in %.2f, grep %.2f\n",
                    median_last(ours_rg) / median_last(rg_alone),
                    median_last(ours_rg_first) / median_last(rg_alone),
                    median_last(ours_builtin) / median_last(rg_alone),
                    median_last(grep) / median_last(rg_alone));
    }
}

// 20,000 files of about 10 KB of C-like lines in 200 folders.
QString generate_tree(const QString &base)
{
    const QString tree = base + "/tree";
    const QByteArray words[] = {"int",    "value",  "count", "buffer", "index",  "return",
                                "struct", "static", "const", "length", "handle", "result"};
    // A linear congruential generator with a fixed seed makes the same tree on every run. Each
    // call returns the 15 bits from bit 16 upward.
    quint32 seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int d = 0; d < 200; ++d) {
        const QString folder = QStringLiteral("%1/d%2").arg(tree).arg(d);
        QDir().mkpath(folder);
        for (int f = 0; f < 100; ++f) {
            QByteArray data;
            data.reserve(10400);
            // Lines are added until the file reaches 10240 bytes, so each file ends a little past
            // that. The reserve of 10400 covers the last line without regrowing.
            while (data.size() < 10240) {
                data += "    ";
                for (int w = 0; w < 8; ++w) {
                    data += words[next() % 12];
                    data += (w == 7) ? ";\n" : " ";
                }
                // A rare identifier: about one line in 400.
                if (next() % 400 == 0)
                    data += "    rare_identifier_x(value);\n";
            }
            QFile file(QStringLiteral("%1/f%2.c").arg(folder).arg(f));
            if (file.open(QIODevice::WriteOnly))
                file.write(data);
        }
    }
    return tree;
}

void bench_counter()
{
    QString text;
    const QString line = QStringLiteral("the value of the count is the result of the index\n");
    // The line is 50 characters with four "the", so the loop stops at 419,431 lines, the first
    // count reaching 20,971,520 characters.
    while (text.size() < 20 * 1024 * 1024)
        text += line;
    std::printf("\nCounting \"the\" in a %.1f MB document, slices of 10 ms asked\n",
                text.size() / 1048576.0);
    for (const QString &flags :
         {QStringLiteral("plain"), QStringLiteral("whole word"), QStringLiteral("regex")}) {
        FindOptions options;
        options.whole_word = flags == QStringLiteral("whole word");
        options.regex = flags == QStringLiteral("regex");
        const FindQuery query(options.regex ? QStringLiteral("\\bthe\\b") : QStringLiteral("the"),
                              options);
        // The total includes building the counter, not just its slices.
        QElapsedTimer total;
        total.start();
        MatchCounter counter(query, text, text.size() / 2);
        double longest = 0;
        int steps = 0;
        bool done = false;
        while (!done) {
            QElapsedTimer slice;
            slice.start();
            // Asks for about 10 ms of work and returns true once the count is complete. The
            // longest measured slice shows how far a slice can overrun the 10 ms asked.
            done = counter.step(10);
            longest = std::max(longest, slice.nsecsElapsed() / 1e6);
            ++steps;
        }
        std::printf("  %-10s  %d matches, %d slices, longest slice %.1f ms, total %.0f ms\n",
                    qPrintable(flags), counter.count(), steps, longest, total.nsecsElapsed() / 1e6);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    bool generated = true;
    // --runs is recognised only as the first argument and --skip-generated only right after it. A
    // non-number gives 0 runs, and every median then prints -1.
    if (args.size() >= 2 && args.at(0) == QStringLiteral("--runs")) {
        runs = args.at(1).toInt();
        args = args.mid(2);
    }
    if (!args.isEmpty() && args.at(0) == QStringLiteral("--skip-generated")) {
        generated = false;
        args = args.mid(1);
    }
    // Without arguments, two plain case-sensitive searches run in /usr/include.
    if (args.isEmpty())
        args = QStringList{"/usr/include", "QString", "-", "/usr/include", "size_t", "-"};
    // Arguments are read in threes, tree, query and flags; one or two left over at the end are
    // ignored.
    for (int i = 0; i + 2 < args.size(); i += 3)
        bench_tree(args.at(i), args.at(i + 1), args.at(i + 2), runs);
    if (generated) {
        // The temporary folder, and the generated tree with it, is deleted when this block ends.
        QTemporaryDir base;
        QElapsedTimer clock;
        clock.start();
        const QString tree = generate_tree(base.path());
        std::printf("\nGenerated 20,000 files in %.1f s\n", clock.elapsed() / 1000.0);
        // An empty flags string is plain and case-sensitive. The four searches are the rare name
        // as plain text, in capitals case-blind, as a pattern, and the common word "handle".
        bench_tree(tree, QStringLiteral("rare_identifier_x"), QString(), runs);
        bench_tree(tree, QStringLiteral("RARE_IDENTIFIER_X"), QStringLiteral("i"), runs);
        bench_tree(tree, QStringLiteral("rare_\\w+_x\\("), QStringLiteral("r"), runs);
        bench_tree(tree, QStringLiteral("handle"), QString(), runs);
    }
    bench_counter();
    return 0;
}
