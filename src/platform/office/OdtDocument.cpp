/*
 * Reads a zip archive held in memory into a list of entries, replaces placeholders in its XML
 * parts and packs the list into a new archive, without touching the disk. mergeOdt chains the
 * steps: it checks the kind, unpacks, rewrites two parts and packs again in the same order, so
 * "mimetype" stays first. Within a part, the tree is walked paragraph by paragraph; the text nodes
 * of each are joined into one string to find the placeholders, and the edits are then cut back to
 * the nodes they came from. Failures of libzip and pugixml come out as Error.
 */
#include "platform/office/OdtDocument.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>
#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <memory>
#include <string>

namespace kavro::office {
namespace {

const QString kMimetype = QStringLiteral("mimetype");

[[noreturn]] void falhaArquivo(const QString& detalhe)
{
    throw Error(QStringLiteral("O documento não é um arquivo compactado válido (%1).").arg(detalhe));
}

// Discarding closes the archive without writing anything, which suits one opened only for reading;
// it also releases the source the archive took over.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

// Copies the message before zip_error_fini frees the memory it may live in. The error is finished
// afterwards, so call this once, as the last use of it.
QString textoErro(zip_error_t& erro)
{
    const QString texto = QString::fromUtf8(zip_error_strerror(&erro));
    zip_error_fini(&erro);
    return texto;
}

// ---- placeholders ----

bool ehParagrafo(const pugi::xml_node& n)
{
    return std::strcmp(n.name(), "text:p") == 0 || std::strcmp(n.name(), "text:h") == 0;
}

// One text node and a working copy of its text. An edit changes the length of texto, while inicio
// keeps the position in the paragraph as first read.
struct Trecho {
    pugi::xml_node no;
    QString texto;
    int inicio = 0;   // position in the paragraph's text
};

// The text nodes of a paragraph in reading order, without those of paragraphs nested inside it (a
// frame or a note), which are paragraphs of their own.
void coletaTrechos(const pugi::xml_node& elemento, std::vector<Trecho>& trechos, int& posicao)
{
    for (pugi::xml_node filho = elemento.first_child(); filho; filho = filho.next_sibling()) {
        if (filho.type() == pugi::node_pcdata || filho.type() == pugi::node_cdata) {
            Trecho t;
            t.no = filho;
            t.texto = QString::fromUtf8(filho.value());
            t.inicio = posicao;
            // The counter is shared by the whole recursion, so positions run on through nested
            // elements: "Ab", a span with "cd", then "e" start at 0, 2 and 4. They count QString
            // units, as the match positions do.
            posicao += int(t.texto.size());
            trechos.push_back(std::move(t));
        } else if (filho.type() == pugi::node_element && !ehParagrafo(filho)) {
            coletaTrechos(filho, trechos, posicao);
        }
    }
}

// The name may hold neither "<" nor ">", so a match cannot run over the start of another
// placeholder: in "<<A <<B>>" only B is found.
const QRegularExpression& padraoMarcador()
{
    static const QRegularExpression re(QStringLiteral("<<([^<>]+)>>"));
    return re;
}

void substituiNoParagrafo(const pugi::xml_node& paragrafo, const MergeValues& valores)
{
    std::vector<Trecho> trechos;
    int total = 0;
    coletaTrechos(paragrafo, trechos, total);
    if (trechos.empty())
        return;
    QString texto;
    texto.reserve(total);
    for (const Trecho& t : trechos)
        texto += t.texto;
    if (!texto.contains(QLatin1String("<<")))
        return;

    struct Troca {
        int inicio, fim;
        QString valor;
    };
    std::vector<Troca> trocas;
    auto it = padraoMarcador().globalMatch(texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The name is looked up in upper case but with its spaces kept, so a key in the table must
        // be upper case to be found. A name without a value adds no change and its placeholder
        // stays in the text.
        const auto valor = valores.constFind(m.captured(1).toUpper());
        if (valor != valores.constEnd())
            trocas.push_back({int(m.capturedStart()), int(m.capturedEnd()), *valor});
    }
    // From the last to the first, so that the positions of those before stay right.
    for (auto troca = trocas.rbegin(); troca != trocas.rend(); ++troca) {
        bool primeiro = true;
        for (Trecho& t : trechos) {
            // The end is taken from the edited text. That still works for the placeholders before,
            // since later edits only touched what lies at or after their end.
            const int fimTrecho = t.inicio + int(t.texto.size());
            if (fimTrecho <= troca->inicio || t.inicio >= troca->fim)
                continue;
            // The part of the placeholder that lies in this node, as offsets into it. With "Sr.
            // <<NO" and "ME>>!" and Ana for NOME, the placeholder spans 4 to 12: the first node
            // gives 4 to 8 and becomes "Sr. Ana", the second, which starts at 8, gives 0 to 4 and
            // becomes "!".
            const int de = std::max(troca->inicio, t.inicio) - t.inicio;
            const int ate = std::min(troca->fim, fimTrecho) - t.inicio;
            t.texto.replace(de, ate - de, primeiro ? troca->valor : QString());
            primeiro = false;
        }
    }
    // Values are not searched again: all matches were collected before the first edit, so a
    // "<<X>>" inside a value is written as it is.
    for (Trecho& t : trechos)
        t.no.set_value(t.texto.toUtf8().constData());
}

// Only text under a text:p or text:h is merged; text elsewhere in the part is passed over.
void substituiEmTudo(const pugi::xml_node& no, const MergeValues& valores)
{
    for (pugi::xml_node filho = no.first_child(); filho; filho = filho.next_sibling()) {
        if (filho.type() != pugi::node_element)
            continue;
        if (ehParagrafo(filho))
            substituiNoParagrafo(filho, valores);
        // nested paragraphs (in frames, notes, table cells) are found on the way down
        substituiEmTudo(filho, valores);
    }
}

// pugixml hands its output over in pieces, so each call must append.
struct Escritor : pugi::xml_writer {
    QByteArray saida;
    void write(const void* data, size_t size) override { saida.append(static_cast<const char*>(data), qsizetype(size)); }
};

} // namespace

std::vector<ZipEntry> readArchive(const QByteArray& bytes)
{
    zip_error_t erro;
    zip_error_init(&erro);
    // The 0 means libzip neither copies nor frees the buffer: it reads straight from bytes, which
    // must live until the archive is closed on return.
    zip_source_t* fonte = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &erro);
    if (!fonte)
        falhaArquivo(textoErro(erro));
    // On success the archive owns the source and releases it when discarded; on failure it is
    // still ours, hence the free below. ZIP_CHECKCONS makes libzip refuse archives whose headers
    // contradict each other.
    zip_t* bruto = zip_open_from_source(fonte, ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    if (!bruto) {
        zip_source_free(fonte);
        falhaArquivo(textoErro(erro));
    }
    zip_error_fini(&erro);
    std::unique_ptr<zip_t, ZipCloser> arquivo(bruto);

    std::vector<ZipEntry> entradas;
    const zip_int64_t n = zip_get_num_entries(arquivo.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(arquivo.get(), zip_uint64_t(i), 0, &st) != 0)
            falhaArquivo(QString::fromUtf8(zip_strerror(arquivo.get())));
        ZipEntry e;
        e.name = QString::fromUtf8(st.name);
        // Folder entries have no content to read; they stay in the list with empty data so that
        // writeArchive can put them back.
        if (!e.name.endsWith(QLatin1Char('/'))) {
            zip_file_t* f = zip_fopen_index(arquivo.get(), zip_uint64_t(i), 0);
            if (!f)
                falhaArquivo(QString::fromUtf8(zip_strerror(arquivo.get())));
            e.data.resize(qsizetype(st.size));
            const zip_int64_t lidos = zip_fread(f, e.data.data(), st.size);
            zip_fclose(f);
            // A short read counts as damage too, so a truncated entry is never passed on. The file
            // is closed before this test because falhaArquivo throws.
            if (lidos < 0 || zip_uint64_t(lidos) != st.size)
                falhaArquivo(e.name);
        }
        entradas.push_back(std::move(e));
    }
    return entradas;
}

QByteArray writeArchive(const std::vector<ZipEntry>& entries)
{
    zip_error_t erro;
    zip_error_init(&erro);
    std::unique_ptr<zip_source_t, SourceFree> destino(zip_source_buffer_create(nullptr, 0, 0, &erro));
    if (!destino)
        throw Error(textoErro(erro));
    // The archive takes over one reference and drops it when closed or discarded. This second one
    // keeps the buffer alive so that the result can be read after zip_close.
    zip_source_keep(destino.get());
    zip_t* arquivo = zip_open_from_source(destino.get(), ZIP_TRUNCATE, &erro);
    if (!arquivo) {
        zip_source_free(destino.get());   // the reference taken by zip_source_keep
        throw Error(textoErro(erro));
    }
    zip_error_fini(&erro);
    // Takes the message before the discard destroys the archive that holds it. It always throws,
    // so the code after a call can count on success.
    auto falha = [&]() {
        const QString texto = QString::fromUtf8(zip_strerror(arquivo));
        zip_discard(arquivo);
        throw Error(QStringLiteral("Não foi possível gravar o documento: %1").arg(texto));
    };
    for (const ZipEntry& e : entries) {
        const QByteArray nome = e.name.toUtf8();
        if (e.name.endsWith(QLatin1Char('/'))) {
            if (zip_dir_add(arquivo, nome.constData(), ZIP_FL_ENC_UTF_8) < 0)
                falha();
            continue;
        }
        // the archive reads the bytes at zip_close; the entries outlive it
        zip_source_t* dados = zip_source_buffer(arquivo, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (!dados)
            falha();
        // Once added, the data source belongs to the archive; only when adding fails must it be
        // freed here. If two entries share a name, the later one replaces the earlier instead of
        // failing.
        const zip_int64_t indice = zip_file_add(arquivo, nome.constData(), dados, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (indice < 0) {
            zip_source_free(dados);
            falha();
        }
        if (e.name == kMimetype && zip_set_file_compression(arquivo, zip_uint64_t(indice), ZIP_CM_STORE, 0) != 0)
            falha();
    }
    // The entries are compressed and written only here, so errors in writing them show up at this
    // point. A failed close leaves the archive open, which is why falha may still discard it.
    if (zip_close(arquivo) != 0)
        falha();

    zip_source_t* s = destino.get();
    if (zip_source_open(s) != 0)
        throw Error(QStringLiteral("Não foi possível ler o documento gravado."));
    QByteArray saida;
    char buffer[16384];
    zip_int64_t lidos = 0;
    // Zero ends the loop at the end of the data, a negative count on an error; the source is
    // closed in both cases before the two are told apart.
    while ((lidos = zip_source_read(s, buffer, sizeof buffer)) > 0)
        saida.append(buffer, qsizetype(lidos));
    zip_source_close(s);
    if (lidos < 0)
        throw Error(QStringLiteral("Não foi possível ler o documento gravado."));
    return saida;
}

bool isOdt(const QByteArray& bytes)
{
    // A cheap test that spares other formats the attempt to open them as an archive.
    if (!bytes.startsWith("PK"))
        return false;
    try {
        const std::vector<ZipEntry> entradas = readArchive(bytes);
        // The position counts: an archive with "mimetype" further down is not taken for an ODT.
        // All entries have been unpacked by now, so a damaged one anywhere also makes the answer
        // false.
        if (entradas.empty() || entradas.front().name != kMimetype)
            return false;
        const QByteArray tipo = entradas.front().data.trimmed();
        return tipo == "application/vnd.oasis.opendocument.text"
               || tipo == "application/vnd.oasis.opendocument.text-template";
    } catch (const Error&) {
        return false;
    }
}

QByteArray mergeOdtXml(const QByteArray& xml, const MergeValues& values)
{
    pugi::xml_document doc;
    // Whitespace-only text must be asked for, or the space between two formatted runs would vanish
    // and join their words. The declaration and the doctype are kept as nodes so that they are
    // saved again.
    const unsigned opcoes = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_doctype;
    const pugi::xml_parse_result r = doc.load_buffer(xml.constData(), size_t(xml.size()), opcoes, pugi::encoding_utf8);
    if (!r)
        throw Error(QStringLiteral("O documento tem uma parte que não é XML válido (%1).").arg(QString::fromUtf8(r.description())));
    substituiEmTudo(doc, values);
    Escritor escritor;
    // Raw output adds no indentation, which would turn into text inside paragraphs. The
    // no-declaration flag only stops pugixml from adding one of its own; a declaration that was
    // read is still written.
    doc.save(escritor, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return escritor.saida;
}

QByteArray mergeOdt(const QByteArray& odt, const MergeValues& values)
{
    if (!isOdt(odt))
        throw Error(QStringLiteral("O documento não está no formato OpenDocument (ODT)."));
    std::vector<ZipEntry> entradas = readArchive(odt);
    for (ZipEntry& e : entradas)
        if (e.name == QLatin1String("content.xml") || e.name == QLatin1String("styles.xml"))
            e.data = mergeOdtXml(e.data, values);
    return writeArchive(entradas);
}

} // namespace kavro::office
