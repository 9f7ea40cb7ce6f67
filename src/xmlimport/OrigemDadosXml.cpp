/*
 * Decides where the XML of an NF-e or CT-e comes from and which import generation handles it. The
 * entry form's state and its refusals are worked out first; the document then comes from a service
 * address built here, a chosen file, or a search of a folder by key. A service answer can be
 * screened for exception text, and the document's version text is turned into a generation number.
 * For the folder source, finding the file and moving it to the backup are separate steps: the
 * search leaves the file in place, and the move needs the record the search returned. No state is
 * kept between calls.
 */
#include "xmlimport/OrigemDadosXml.h"
#include "core/ArquivoXmlFornecedor.h"
#include "xmlimport/ValoresDocumento.h"

#include "xmlimport/IImportacaoXml.h"

#include "core/U_KAVRO_ChaveAcesso.h"
#include "platform/core/Exceptions.h"
#include "platform/http/HttpClient.h"
#include "platform/xml/Xml.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kavro::xmlimport {

// Starts from the default state and switches on only what the chosen source uses, so an NF-e gets
// just its caption. fonteMudou matters for the folder source alone.
EstadoDadosXml estadoDadosXml(TipoDocumentoOrigem tipo, FonteCTe fonte, bool fonteMudou)
{
    EstadoDadosXml e;
    if (tipo == TipoDocumentoOrigem::NFe) {
        e.lblComando = QStringLiteral("Chave de Acesso");
        return e;
    }
    e.RGTipoImportacao = true;
    if (fonte == FonteCTe::Arquivo) {
        e.lblComando = QStringLiteral("Arquivo XML");
        e.b_arquivo = true;
        return e;
    }
    // The caption of the folder source as each click leaves it.
    e.lblComando = fonteMudou ? QStringLiteral("Caminho") : QStringLiteral("Arquivo XML");
    e.btnImportacaoPasta = true;
    e.camposPasta = true;
    e.preferencias = true;
    return e;
}

// Only a name without a suffix gains ".xml": "nota" becomes "nota.xml", while "nota.txt" stays as
// typed. The suffix is taken from the last path component, so a dot in a directory name does not
// count.
QString comExtensaoXml(const QString& nome)
{
    return QFileInfo(nome).suffix().isEmpty() ? nome + QStringLiteral(".xml") : nome;
}

// Returns the first refusal met, or nullopt when the import may go on; the order of the tests
// therefore decides which message the user sees. edt_ChaveAcesso holds a key, a folder or a file
// path depending on the source, which is why its blank test comes first with three different
// messages. The entry is taken by reference because the file branch completes it.
std::optional<RecusaDadosXml> recusaImportacaoDadosXml(EntradaDadosXml& e)
{
    const bool cte = e.tipo == TipoDocumentoOrigem::CTe;
    const bool pasta = cte && e.fonte == FonteCTe::Pasta;
    if (e.edt_ChaveAcesso.trimmed().isEmpty()) {
        if (!cte)
            return RecusaDadosXml{QStringLiteral("É necessário informar uma chave de acesso! Por favor Verifique!"), {}};
        if (pasta)
            return RecusaDadosXml{QStringLiteral("É necessário informar o caminho! Por favor Verifique!"), {}};
        return RecusaDadosXml{QStringLiteral("É necessário informar um arquivo XML CTe válido! Por favor Verifique!"), {}};
    }
    // The folder source needs three values: the folder tested above, the backup folder and the key
    // to look for. The key is checked by length only, and the folder itself is not looked at here.
    if (pasta) {
        if (e.edtCaminhoBackup.isEmpty())
            return RecusaDadosXml{QStringLiteral("É necessário informar o caminho de backup dos arquivos! Por favor Verifique!"),
                                  QStringLiteral("edtCaminhoBackup")};
        if (e.edtChaveAcesso.isEmpty())
            return RecusaDadosXml{QStringLiteral("É necessário informar a chave a ser localizada! Por favor Verifique!"),
                                  QStringLiteral("edtChaveAcesso")};
        if (e.edtChaveAcesso.size() != 44)
            return RecusaDadosXml{QStringLiteral("Informe uma chave válida! Por favor Verifique!"), QStringLiteral("edtChaveAcesso")};
        return std::nullopt;
    }
    if (cte) {
        // The completed name is written back before the existence test, so the caller goes on with
        // the very path that was checked.
        e.edt_ChaveAcesso = comExtensaoXml(e.edt_ChaveAcesso);
        if (!QFileInfo::exists(e.edt_ChaveAcesso))
            return RecusaDadosXml{QStringLiteral("Arquivo Inexistente !"), QStringLiteral("edt_ChaveAcesso"), true};
        return std::nullopt;
    }
    // The key goes into the service's address: 44 digits with a right check digit, nothing else.
    const QString mensagens = core::validaChaveAcesso(e.edt_ChaveAcesso.trimmed(), 0, QString(), QString(), 0, 0, 0, QDate());
    if (!mensagens.isEmpty())
        return RecusaDadosXml{mensagens.trimmed(), QStringLiteral("edt_ChaveAcesso")};
    return std::nullopt;
}

// The key, group and CNPJ are encoded so that a character such as "&" in a value cannot split the
// query. The server is joined as given, so it must carry its scheme and no trailing slash.
QString enderecoXmlNotaServico(const QString& servidor, const QString& chave, const QString& grupo, const QString& cnpj)
{
    auto codifica = [](const QString& v) { return QString::fromLatin1(http::urlEncodedText(v)); };
    return servidor + QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + codifica(chave) + QStringLiteral("&encode=true&grupo=")
         + codifica(grupo) + QStringLiteral("&cnpj=") + codifica(cnpj);
}

QString avisoNotaNaoEncontradaServico()
{
    return QStringList{QStringLiteral("Nota Fiscal não encontrada! "),
                       QStringLiteral("Por favor, verifique estes passos:"),
                       QString(),
                       QStringLiteral("1) Integridade do XML ( Pode estar corrompido)."),
                       QStringLiteral("2) Está salvo em formato ANSI."),
                       QStringLiteral("Caso afirmativo siga os seguintes passos:"),
                       QStringLiteral("1) Descarte o XML enviado pelo fornecedor."),
                       QStringLiteral("2) Efetue o download do XML no site da receita federal utilizando a chave de acesso da nota e o "
                                      "Certificado Digital."),
                       QStringLiteral("3) Salve em formato ANSI."),
                       QStringLiteral("4) Importe novamente na pasta do edoc."),
                       QStringLiteral("5) Tente novamente.")}
        .join(QLatin1Char('\n'));
}

// Returns quietly when the answer holds no "exception" in any letter case; otherwise it always
// ends in an Error. The missing-invoice exception is tested first, because its name also contains
// the general word and would otherwise get the generic message. avisa may be empty; when set, it
// runs before the throw with the same text the Error carries.
void validaRetornoServicoXml(const QString& texto, const QString& delimitador, const std::function<void(const QString&)>& avisa)
{
    const QString maiusculo = texto.toUpper();
    if (!maiusculo.contains(QLatin1String("EXCEPTION")))
        return;
    if (maiusculo.contains(QLatin1String("ESPDMANNFEHANDLENOTFOUNDEXCEPTION"))) {
        const QString aviso = avisoNotaNaoEncontradaServico();
        if (avisa)
            avisa(aviso);
        throw Error(aviso);
    }
    // Drops what precedes the second delimiter, so with "|" the text "a|b|c" leaves "c". With a
    // single delimiter "a|b" leaves "b", and with none the text stays whole. The search runs on
    // the original text, not the uppercase copy, so the message keeps its case.
    QString resto = texto;
    for (int i = 0; i < 2 && !delimitador.isEmpty(); ++i) {
        const qsizetype p = resto.indexOf(delimitador);
        if (p >= 0)
            resto = resto.mid(p + delimitador.size());
    }
    throw Error(http::trechoResposta(resto, {}, QStringLiteral("Armazém de XML, exceção")));
}

QString versaoDocumentoOrigem(TipoDocumentoOrigem tipo, const QString& texto)
{
    if (tipo == TipoDocumentoOrigem::NFe)
        return versaoLayoutNFe(texto);
    try {
        pugi::xml_document d;
        xml::parse(d, texto);
        // A CT-e without its processing envelope carries the version on infCte only.
        const QString versao = xml::attribute(d.document_element(), "versao");
        return versao.isEmpty() ? xml::attribute(xml::descendant(d.document_element(), "infCte"), "versao") : versao;
    } catch (const xml::XmlError&) {
        // Text that does not parse gives an empty version instead of an error; geracaoDaVersao
        // maps that to 2 for a CT-e.
        return QString();
    }
}

// Versions are compared as exact text, not as numbers. An unknown NF-e version gives 0, which
// stands for no generation, whereas a CT-e has no such result.
int geracaoDaVersao(TipoDocumentoOrigem tipo, const QString& versao)
{
    if (tipo == TipoDocumentoOrigem::NFe) {
        if (versao == QLatin1String("2.00"))
            return 1;
        if (versao == QLatin1String("3.10"))
            return 2;
        return versao == QLatin1String("4.00") ? 3 : 0;
    }
    if (versao == QLatin1String("1.04") || versao == QLatin1String("2.0"))
        return 1;
    if (versao == QLatin1String("3.00") || versao == QLatin1String("4.00"))
        return 3;
    // Any other CT-e version lands here, the empty one included: "2.0" gives 1 above, but "2.00"
    // gives 2.
    return 2;
}

// Looks only in the folder itself, not its subfolders, for .xml files whose name contains the key;
// nullopt when none can be used. The loop does not stop at a match, so when several names hold the
// key the last in name order is returned. An empty key would match every name, so the caller must
// have checked it.
std::optional<ArquivoCTePasta> procuraCTeNaPasta(const QString& pasta, const QString& chave, const QString& pastaBackup)
{
    std::optional<ArquivoCTePasta> achado;
    const QDir dir(pasta);
    const QStringList nomes = dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& nome : nomes) {
        if (!nome.contains(chave))
            continue;
        QFile f(dir.filePath(nome));
        // The opening only proves the file readable, and one that cannot be opened is passed over.
        // The content is read further down by path, after this handle is closed.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The backup folder is created only once a readable match exists, so a fruitless search
        // leaves no empty folder. mkpath also succeeds when the folder is already there.
        if (!QDir().mkpath(pastaBackup))
            throw Error(QStringLiteral("Não foi possível criar a pasta de backup \"%1\".").arg(pastaBackup));
        f.close();
        achado = ArquivoCTePasta{pasta, pastaBackup, nome, core::leArquivoXmlFornecedor(dir.filePath(nome))};
    }
    return achado;
}

// Writes the backup from the text kept in the record rather than reading the file again, then
// removes the original.
void moveCTeParaBackup(const ArquivoCTePasta& arquivo)
{
    const QString origem = QDir(arquivo.pasta).filePath(arquivo.nome);
    // A source that is already gone counts as done, so calling this twice for one file does no
    // harm.
    if (!QFileInfo::exists(origem))
        return;
    // The backup replaces a file of that name only once it is written whole; the supplier's file goes
    // only then.
    QSaveFile backup(QDir(arquivo.pastaBackup).filePath(arquivo.nome));
    // The supplier's bytes as they came, in the encoding the document declares.
    const QByteArray conteudo = core::bytesDocumentoXml(arquivo.texto);
    // A failed open, a short write or a failed commit all end here, before the removal; the
    // uncommitted QSaveFile leaves an earlier backup of that name untouched.
    if (!backup.open(QIODevice::WriteOnly) || backup.write(conteudo) != conteudo.size() || !backup.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\" na pasta de backup \"%2\"; o arquivo original foi mantido.")
                        .arg(arquivo.nome, arquivo.pastaBackup));
    // At this point both copies exist, and a new attempt would simply write the backup again and
    // retry the removal.
    if (!QFile::remove(origem))
        throw Error(QStringLiteral("O arquivo \"%1\" foi copiado para a pasta de backup, mas não pôde ser removido da pasta de importação.")
                        .arg(arquivo.nome));
}

// Applies the replacements one after another over the whole text, case-sensitively. The result is
// never longer than the input, since each pair puts in at most as many characters as it takes out.
QString retiraCaracteres(QString retorno)
{
    struct Troca {
        const char* de;
        const char* para;
    };
    // The order of the pairs matters, because each works on what the earlier ones left. The
    // entries starting with a plain "A" rely on the accented vowels having been replaced first:
    // "Ã§" becomes "A§" and then "C". The single-symbol removals of "§", "£" and "©" must stay
    // after the pairs that contain them.
    static const Troca listas[] = {
        // accented vowels, keeping the case; then the cedilla and y
        {"Á", "A"}, {"À", "A"}, {"Â", "A"}, {"Ä", "A"}, {"Ã", "A"}, {"á", "a"}, {"à", "a"}, {"â", "a"}, {"ä", "a"}, {"ã", "a"},
        {"É", "E"}, {"È", "E"}, {"Ê", "E"}, {"Ë", "E"}, {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"ë", "e"},
        {"Í", "I"}, {"Ì", "I"}, {"Î", "I"}, {"Ï", "I"}, {"í", "i"}, {"ì", "i"}, {"î", "i"}, {"ï", "i"},
        {"Ó", "O"}, {"Ò", "O"}, {"Ô", "O"}, {"Ö", "O"}, {"Õ", "O"}, {"ó", "o"}, {"ò", "o"}, {"ô", "o"}, {"ö", "o"}, {"õ", "o"},
        {"Ú", "U"}, {"Ù", "U"}, {"Û", "U"}, {"Ü", "U"}, {"ú", "u"}, {"ù", "u"}, {"û", "u"}, {"ü", "u"},
        {"Ç", "C"}, {"ç", "c"}, {"ý", "y"}, {"Ý", "Y"},
        // symbols
        {"%", "e"}, {"$", "s"}, {"&", "e"}, {"#", "e"}, {"@", "a"}, {"°", ""}, {"#", "e"}, {"º", ""}, {"ª", ""}, {"^", ""},
        {"~", ""}, {"´", ""}, {"`", ""},
        // further letters
        {"Å", "A"}, {"Æ", "A"}, {"Ð", "D"}, {"Ò", "O"}, {"Ø", "O"}, {"Ý", "Y"}, {"Þ", "P"}, {"ß", "B"}, {"ð", "O"}, {"ø", "O"},
        {"ý", "y"}, {"ÿ", "y"}, {"þ", "P"},
        // text decoded with the wrong code page
        {"Ã‡Ãƒ", "CA"}, {"*", ""}, {"A‡", "C"}, {"i»¿", ""}, {"¿", ""}, {"A§", "C"}, {"A£", "a"}, {"‡", ""}, {"A£o", "ao"},
        {"A©", "e"}, {"§", ""}, {"£", ""}, {"‡", ""}, {"£", ""}, {"©", ""},
    };
    // The literals are decoded as UTF-8, so this source file has to stay saved in that encoding
    // for the pairs to match.
    for (const Troca& t : listas)
        retorno.replace(QString::fromUtf8(t.de), QString::fromUtf8(t.para));
    return retorno;
}

} // namespace kavro::xmlimport
