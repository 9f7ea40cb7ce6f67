// The supplier's document read into the import engine: an NF-e of 500 items (the 41 items of a public
// sample repeated with new numbers, or a template of our own when the sample folder is absent), its
// values checked as the layout writes them, its header, items and taxes. Beside it, pugixml's bare parse of the same bytes and a QXmlStreamReader
// walk over every token.
//
//   kavro_xmlimport_bench [--benchmark_filter=...]
//   KAVRO_FIXTURES_DIR=/path/to/fixtures kavro_xmlimport_bench
//
// Target: BM_LeituraNFe500 under 20 ms and within 3 times BM_PugixmlParse. Each iteration parses into
// fresh memory; on a virtual machine whose page faults are slow, glibc's default of giving large blocks
// back to the system makes every run fault them in again, which swamps the figures:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=268435456
// keeps the blocks and compares the reading itself.
#include "xmlimport/DocumentoXml.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/ValoresDocumento.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

using namespace kavro::xmlimport;

namespace {

constexpr int kItens = 500;

QString modeloProprio()
{
    QString dets;
    for (int i = 1; i <= 3; ++i)
        dets += QStringLiteral(
                    "<det nItem=\"%1\"><prod><cProd>%1</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO %1</xProd><NCM>02013000</NCM><CFOP>5101</CFOP>"
                    "<uCom>KG</uCom><qCom>10.0000</qCom><vUnCom>25.5000000000</vUnCom><vProd>255.00</vProd><cEANTrib>SEM GTIN</cEANTrib>"
                    "<uTrib>KG</uTrib><qTrib>10.0000</qTrib><vUnTrib>25.5000000000</vUnTrib><indTot>1</indTot></prod><imposto>"
                    "<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>170.00</vBC><pICMS>12.00</pICMS>"
                    "<vICMS>20.40</vICMS></ICMS20></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI><PIS><PISAliq><CST>01</CST>"
                    "<vBC>255.00</vBC><pPIS>0.65</pPIS><vPIS>1.66</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST><vBC>255.00</vBC>"
                    "<pCOFINS>3.00</pCOFINS><vCOFINS>7.65</vCOFINS></COFINSAliq></COFINS></imposto></det>")
                    .arg(i);
    return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe35240311222333000181550010000001231000001235\" versao=\"4.00\">"
                          "<ide><cUF>35</cUF><mod>55</mod><serie>1</serie><nNF>123</nNF><dhEmi>2024-03-05T10:00:00-03:00</dhEmi></ide>"
                          "<emit><CNPJ>11222333000181</CNPJ><xNome>EMITENTE</xNome></emit><dest><CNPJ>44555666000199</CNPJ></dest>%1"
                          "<total><ICMSTot><vProd>765.00</vProd><vNF>765.00</vNF></ICMSTot></total><transp><modFrete>0</modFrete></transp>"
                          "</infNFe></NFe><protNFe><infProt><chNFe>35240311222333000181550010000001231000001235</chNFe><cStat>100</cStat>"
                          "</infProt></protNFe></nfeProc>")
        .arg(dets);
}

// The document with its items repeated to kItens, numbered again.
QByteArray comItensRepetidos(QString texto);

// The sample (or the template) with its items repeated to kItens.
const QByteArray& documento500()
{
    static const QByteArray bytes = [] {
        const QString env = qEnvironmentVariable("KAVRO_FIXTURES_DIR");
        const QString dir = env.isEmpty() ? QStringLiteral(KAVRO_SOURCE_DIR "/../shared/fixtures") : env;
        QFile f(QDir(dir).filePath(QStringLiteral("sped-da/tests/fixtures/xml/nfe.xml")));
        return comItensRepetidos(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : modeloProprio());
    }();
    return bytes;
}

QByteArray comItensRepetidos(QString texto)
{
    {
        static const QRegularExpression det(QStringLiteral("<det nItem=\"\\d+\">.*?</det>"), QRegularExpression::DotMatchesEverythingOption);
        QStringList itens;
        for (auto it = det.globalMatch(texto); it.hasNext();)
            itens << it.next().captured(0);
        const qsizetype inicio = texto.indexOf(itens.first());
        const qsizetype fim = texto.lastIndexOf(itens.last()) + itens.last().size();
        QString repetidos;
        static const QRegularExpression numero(QStringLiteral("^<det nItem=\"\\d+\">"));
        for (int i = 0; i < kItens; ++i)
            repetidos += QString(itens[i % itens.size()]).replace(numero, QStringLiteral("<det nItem=\"%1\">").arg(i + 1));
        texto.replace(inicio, fim - inicio, repetidos);
        return texto.toUtf8();
    }
}

void BM_LeituraNFe500(benchmark::State& state)
{
    const QString texto = QString::fromUtf8(documento500());
    const GeracaoImportacao& geracao = terceiraGeracao();
    size_t itens = 0;
    for (auto _ : state) {
        const DocumentoXml d = leDocumento(texto, QStringLiteral("NFE"));
        verificaQuantidadeItens(d);
        verificaValoresDocumento(d);
        EstadoImportacao estado;
        leCabecalhoDocumento(d, geracao, estado);
        const std::vector<ItemDocumento> lidos = leItensNFe(d, geracao);
        itens = lidos.size();
        benchmark::DoNotOptimize(estado.ValorTotal);
        benchmark::DoNotOptimize(lidos.data());
    }
    if (itens != kItens)
        state.SkipWithError("the document does not have 500 items");
    state.counters["bytes"] = double(documento500().size());
}
BENCHMARK(BM_LeituraNFe500)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state)
{
    const QByteArray& bytes = documento500();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_ws_pcdata_single,
                                                 pugi::encoding_utf8));
    }
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_QXmlStreamReaderWalk(benchmark::State& state)
{
    const QByteArray& bytes = documento500();
    for (auto _ : state) {
        QXmlStreamReader r(bytes);
        qint64 tokens = 0;
        while (!r.atEnd()) {
            r.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_QXmlStreamReaderWalk)->Unit(benchmark::kMillisecond);

} // namespace


namespace {

// The parse into the import's document (the text converted to UTF-8 and parsed, the items read and
// their values checked in one walk each).
void BM_DocumentoSemLeitura(benchmark::State& state)
{
    const QString texto = QString::fromUtf8(documento500());
    for (auto _ : state) {
        const DocumentoXml d = leDocumento(texto, QStringLiteral("NFE"));
        benchmark::DoNotOptimize(d.inf);
    }
}
BENCHMARK(BM_DocumentoSemLeitura)->Unit(benchmark::kMillisecond);

// The parts of the read after the parse, each over one document parsed beforehand: the value check
// (the header's values; the items' were checked as the parse read them) and the items with their
// taxes.
void BM_VerificacaoValores(benchmark::State& state)
{
    const DocumentoXml d = leDocumento(QString::fromUtf8(documento500()), QStringLiteral("NFE"));
    for (auto _ : state) {
        verificaQuantidadeItens(d);
        verificaValoresDocumento(d);
    }
}
BENCHMARK(BM_VerificacaoValores)->Unit(benchmark::kMillisecond);

void BM_ItensNFe(benchmark::State& state)
{
    const DocumentoXml d = leDocumento(QString::fromUtf8(documento500()), QStringLiteral("NFE"));
    const GeracaoImportacao& geracao = terceiraGeracao();
    for (auto _ : state) {
        const std::vector<ItemDocumento> lidos = leItensNFe(d, geracao);
        benchmark::DoNotOptimize(lidos.data());
    }
}
BENCHMARK(BM_ItensNFe)->Unit(benchmark::kMillisecond);

// The document's checks before the values (root, protocol, key, cancellation, namespace), over the
// template of 500 items (the sample's protocol is of another key).
void BM_VerificacaoDocumento(benchmark::State& state)
{
    const DocumentoXml d = leDocumento(QString::fromUtf8(comItensRepetidos(modeloProprio())), QStringLiteral("NFE"));
    for (auto _ : state)
        verificaDocumento(d, QString());
}
BENCHMARK(BM_VerificacaoDocumento)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
