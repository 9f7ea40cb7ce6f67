// The collection batch: its remittance and return files through the bank's rule class, and its report.
#include "banking/ArquivoBanco.h"
#include "platform/core/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/mman.h>

namespace kavro::banking {

namespace {

// Picks the rule class for both GerarRemessa and LerRetorno. A code that RegraBanco doesn't know
// ends in an exception, so callers always get a usable reference and need no null check of their
// own.
const TgbRegraBanco& regraDosArquivos(std::string_view codigo)
{
    // Every rule class has both file operations (the base refuses them), so the messages of a class
    // lacking one, SemOperacaoRemessa and SemOperacaoRetorno, are never needed.
    const TgbRegraBanco* regra = RegraBanco(codigo);
    // The message is built from pointer and length because the view has no terminating zero:
    // GerarRemessa passes a bare three-character buffer and LerRetorno a slice from the middle of
    // a line.
    if (!regra)
        throw kavro::Error(mensagens::texto(mensagens::ArquivosIndisponiveis)
                               .arg(QString::fromLatin1(codigo.data(), static_cast<qsizetype>(codigo.size()))));
    return *regra;
}

} // namespace

// Checks the batch, finds the rule class, lets it write through remessa into a temporary file, and
// commits last. The exceptions for an empty batch or an unknown bank are raised before any file is
// opened.
bool TgbCobranca::GerarRemessa()
{
    if (Titulos.Count() == 0)
        throw kavro::Error(mensagens::texto(mensagens::SemTitulosRemessa));
    // A batch that was just read, or never set, has tmRetorno and becomes a normal remittance;
    // tmRemessaTeste is kept, so a test batch stays a test. The change remains in the object even
    // when the generation fails later.
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste)
        TipoMovimento = tmRemessa;
    char codigo[3];
    // Only the first title decides the bank; the whole batch then goes to that one rule class,
    // whatever banks the other titles name. The code is fitted to exactly three characters because
    // the buffer is read back with a fixed length of 3.
    AjustarCampo(Titulos[0].Cedente.ContaBancaria.Banco.CodigoUtf8(), 3, false, '0', codigo);
    const TgbRegraBanco& regra = regraDosArquivos(std::string_view(codigo, 3));

    // Written block by block as the rule makes it, into a file that takes the old one's place only
    // when whole (a rule that fails or refuses leaves the old file as it was). A file that cannot be
    // opened or written is reported after the rule has run, as when the file was written at the end.
    QSaveFile arquivo(NomeArquivo);
    const bool aberto = arquivo.open(QIODevice::WriteOnly);
    LinhasArquivo remessa;
    // With no open file the rule still runs, but remessa gets no device. The failed opening then
    // surfaces at the commit below, as QSaveFile cannot commit a file that is not open.
    remessa.GravarEm(aberto ? &arquivo : nullptr);
    // Leaving without a commit makes the QSaveFile destructor throw away the temporary file, which
    // is how a refusal keeps the earlier remittance untouched. The same happens when the rule
    // throws.
    if (!regra.GerarRemessa(*this, remessa))
        return false;
    // Terminar has to come before commit, since commit closes the file and nothing can be written
    // after it. If Terminar fails, the short circuit skips commit and the old file is not
    // replaced.
    if (!remessa.Terminar() || !arquivo.commit())
        throw kavro::Error(mensagens::texto(mensagens::ArquivoNaoGravado).arg(NomeArquivo, arquivo.errorString()));
    return true;
}

// Fetches the file's bytes, mapped if possible and otherwise read into memory, and leaves all
// interpretation to the overload below. Titulos is emptied first, so a missing or unreadable file
// leaves no titles from an earlier reading.
bool TgbCobranca::LerRetorno()
{
    Titulos.Clear();
    const QFileInfo info(NomeArquivo);
    // A directory also counts as existing, so it is ruled out separately and gets the same "not
    // found" message as an empty or unknown name.
    if (NomeArquivo.isEmpty() || !info.exists() || info.isDir())
        throw kavro::Error(mensagens::texto(mensagens::ArquivoNaoLocalizado).arg(NomeArquivo));
    QFile arquivo(NomeArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw kavro::Error(mensagens::texto(mensagens::ArquivoNaoLido).arg(NomeArquivo, arquivo.errorString()));
    // The file mapped, not copied: a return of 100,000 titles is some 40 MB. The lines are read in
    // place while the mapping lives (the titles copy what they keep).
    const qint64 tamanho = arquivo.size();
    // An empty mapping is not possible, so a file that reports size 0 goes to readAll below. So
    // does a file whose mapping fails: the mapping is only a faster route to the same bytes.
    if (tamanho > 0) {
        if (uchar* mapa = arquivo.map(0, tamanho)) {
#ifdef MADV_POPULATE_READ
            // All pages at once, instead of one page fault a page.
            ::madvise(mapa, static_cast<std::size_t>(tamanho), MADV_POPULATE_READ);
#endif
            // fromRawData wraps the mapped memory without owning or copying it, so the array and
            // all views into it are valid only until unmap. The result is therefore kept in lido
            // and returned after the unmapping. If the reader throws, unmap is skipped and the
            // QFile destructor releases the mapping.
            const bool lido = LerRetorno(QByteArray::fromRawData(reinterpret_cast<const char*>(mapa), tamanho));
            arquivo.unmap(mapa);
            return lido;
        }
    }
    return LerRetorno(arquivo.readAll());
}

// Recognises the layout by the byte length of the first line, checks that the header announces a
// return, takes the bank code from it and hands all lines to that bank's reader. Titulos is
// cleared here as well because callers may enter directly with bytes.
bool TgbCobranca::LerRetorno(const QByteArray& AConteudo)
{
    Titulos.Clear();
    const LinhasArquivo linhas = LinhasArquivo::DeBytes(AConteudo);
    // This exit comes before any header check, so LayoutArquivo and TipoMovimento keep their
    // previous values. From here on LayoutArquivo is set before the header is judged and stays set
    // even when an exception follows.
    if (linhas.Count() < 3)
        return false;
    const std::string_view primeira = linhas[0];
    std::string_view codigo;
    if (primeira.size() == 240) {
        LayoutArquivo = laCNAB240;
        // Index 142 is position 143 of the CNAB240 file header, which tells remittance ('1') from
        // return ('2'). The bank code is in positions 1 to 3.
        if (primeira[142] != '2')
            throw kavro::Error(mensagens::texto(mensagens::NaoERetornoCnab240).arg(NomeArquivo));
        codigo = primeira.substr(0, 3);
    } else if (primeira.size() == 400) {
        LayoutArquivo = laCNAB400;
        // In the 400-character header the first 19 characters must match exactly: record type 0,
        // operation 2 with its literal, then service 01 with its literal. Different case or
        // spacing is refused.
        if (primeira.substr(0, 19) != "02RETORNO01COBRANCA")
            throw kavro::Error(mensagens::texto(mensagens::NaoERetornoCnab400).arg(NomeArquivo));
        // Offset 76 means positions 77 to 79. The code is used as found, without the zero filling
        // that GerarRemessa applies.
        codigo = primeira.substr(76, 3);
    } else {
        LayoutArquivo = laOutro;
        throw kavro::Error(mensagens::texto(mensagens::NaoERetornoCnab).arg(NomeArquivo));
    }
    // Set only once the header is accepted, and before the reader runs, so the reader sees a batch
    // already marked as a return. A batch marked as a test return becomes a normal one here.
    TipoMovimento = tmRetorno;
    return regraDosArquivos(codigo).LerRetorno(*this, linhas);
}

// --- report --------------------------------------------------------------------------------------

namespace {

// Gives the report's wording for an occurrence. The default below also absorbs values that have no
// case, so a value added to TTipoOcorrencia compiles without one and is printed with the generic
// text.
QString textoOcorrencia(TTipoOcorrencia tipo)
{
    switch (tipo) {
    case toRemessaRegistrar: return QStringLiteral("Registrar o título no banco");
    case toRemessaBaixar: return QStringLiteral("Baixar o título no banco");
    case toRemessaDebitarEmConta: return QStringLiteral("Debitar em conta");
    case toRemessaConcederAbatimento: return QStringLiteral("Conceder abatimento");
    case toRemessaCancelarAbatimento: return QStringLiteral("Cancelar abatimento");
    case toRemessaConcederDesconto: return QStringLiteral("Conceder desconto");
    case toRemessaCancelarDesconto: return QStringLiteral("Cancelar desconto");
    case toRemessaAlterarVencimento: return QStringLiteral("Alterar vencimento");
    case toRemessaProtestar: return QStringLiteral("Protestar o título");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("Cancelar instrução de protesto");
    case toRemessaDispensarJuros: return QStringLiteral("Dispensar juros");
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("Alterar nome e endereço do sacado");
    case toRemessaOutrasOcorrencias: return QStringLiteral("Outras ocorrências de remessa");
    case toRetornoRegistroConfirmado: return QStringLiteral("Registro do título foi confirmado");
    case toRetornoRegistroRecusado: return QStringLiteral("Registro do título foi recusado");
    case toRetornoComandoRecusado: return QStringLiteral("Comando recusado");
    case toRetornoLiquidado: return QStringLiteral("O título foi liquidado");
    case toRetornoBaixado: return QStringLiteral("O título foi baixado");
    case toRetornoRecebimentoInstrucaoBaixar: return QStringLiteral("Recebimento de instrução para baixar título");
    case toRetornoBaixaOuLiquidacaoEstornada: return QStringLiteral("Baixa / liquidação estornada");
    case toRetornoTituloEmSer: return QStringLiteral("Título em ser");
    case toRetornoRecebimentoInstrucaoConcederAbatimento:
        return QStringLiteral("Recebimento de instrução para conceder abatimento");
    case toRetornoAbatimentoConcedido: return QStringLiteral("Abatimento concedido");
    case toRetornoRecebimentoInstrucaoCancelarAbatimento:
        return QStringLiteral("Recebimento de instrução para cancelar abatimento");
    case toRetornoAbatimentoCancelado: return QStringLiteral("Abatimento cancelado");
    case toRetornoRecebimentoInstrucaoConcederDesconto:
        return QStringLiteral("Recebimento de instrução para conceder desconto");
    case toRetornoDescontoConcedido: return QStringLiteral("Desconto concedido");
    case toRetornoRecebimentoInstrucaoCancelarDesconto:
        return QStringLiteral("Recebimento de instrução para cancelar desconto");
    case toRetornoDescontoCancelado: return QStringLiteral("Desconto cancelado");
    case toRetornoRecebimentoInstrucaoAlterarDados: return QStringLiteral("Recebimento de instrução para alterar dados");
    case toRetornoDadosAlterados: return QStringLiteral("Dados alterados");
    case toRetornoRecebimentoInstrucaoAlterarVencimento:
        return QStringLiteral("Recebimento de instrução para alterar vencimento");
    case toRetornoVencimentoAlterado: return QStringLiteral("Vencimento alterado");
    case toRetornoRecebimentoInstrucaoProtestar: return QStringLiteral("Recebimento de instrução para protestar título");
    case toRetornoProtestado: return QStringLiteral("Título protestado");
    case toRetornoRecebimentoInstrucaoSustarProtesto:
        return QStringLiteral("Recebimento de instrução para sustar protesto");
    case toRetornoProtestoSustado: return QStringLiteral("Protesto sustado");
    case toRetornoDebitoEmConta: return QStringLiteral("Debitado em conta");
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado:
        return QStringLiteral("Recebimento de instrução para alterar nome do sacado");
    case toRetornoNomeSacadoAlterado: return QStringLiteral("Nome do sacado alterado");
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
        return QStringLiteral("Recebimento instrução para alterar endereço do sacado");
    case toRetornoEnderecoSacadoAlterado: return QStringLiteral("Endereço do sacado alterado");
    case toRetornoEncaminhadoACartorio: return QStringLiteral("Título encaminhado para cartório");
    case toRetornoRetiradoDeCartorio: return QStringLiteral("Título retirado do cartório");
    case toRetornoRecebimentoInstrucaoDispensarJuros:
        return QStringLiteral("Recebimento de instrucão para dispensar juros");
    case toRetornoJurosDispensados: return QStringLiteral("Juros dispensados");
    case toRetornoManutencaoTituloVencido: return QStringLiteral("Manutenção de título vencido");
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
        return QStringLiteral("Recebimento de instrução para alterar tipo de cobrança");
    case toRetornoTipoCobrancaAlterado: return QStringLiteral("Tipo de cobrança alterado");
    case toRetornoDespesasProtesto: return QStringLiteral("Despesas com protesto");
    case toRetornoDespesasSustacaoProtesto: return QStringLiteral("Despesas com sustação de protesto");
    case toRetornoProtestoOuSustacaoEstornado: return QStringLiteral("Protesto ou sustação estornado");
    case toRetornoDebitoTarifas: return QStringLiteral("Débito de tarifas");
    case toRetornoOutrasOcorrencias: return QStringLiteral("Outra ocorrência de retorno");
    // Reached for instance by toRetornoLiquidadoEmCartorio and toRetornoCustasEdital. The text
    // differs from that of toRetornoOutrasOcorrencias, which is a known value with its own case.
    default: return QStringLiteral("Outra ocorrência não identificada");
    }
}

// Decides throughout the report whether a value is missing, so that its line is left out.
bool emBranco(const QString& texto)
{
    return Aparar(texto).isEmpty();
}

// Appends up to three lines for one party: name with inscription, address, and bank account. It
// takes the base class, so the same code serves Cedente and Sacado; the beneficiary's own codes
// are added by linhasTitulo.
void linhasPessoa(QStringList& r, const TgbPessoa& p)
{
    switch (p.TipoInscricao) {
    case tiPessoaFisica:
        r << QStringLiteral(" Nome / CPF      : ") + p.Nome() + QStringLiteral(" / ")
                + FormatarMascara(QStringLiteral("!###\\.###\\.###\\.###\\-##;0; "), p.NumeroCPFCGC());
        break;
    case tiPessoaJuridica:
        r << QStringLiteral(" Nome / CNPJ     : ") + p.Nome() + QStringLiteral(" / ")
                + FormatarMascara(QStringLiteral("!##\\.###\\.###\\/####\\-##;0; "), p.NumeroCPFCGC());
        break;
    case tiOutro:
        // The number is printed as stored, since this kind has no fixed punctuation to apply.
        r << QStringLiteral(" Nome / Inscrição: ") + p.Nome() + QStringLiteral(" / ") + p.NumeroCPFCGC();
        break;
    }
    const TgbEndereco& e = p.Endereco;
    // The parts are joined only to test them together: one filled part is enough for the line. The
    // separators are then printed even around empty parts, so an address with only a city still
    // shows its dashes. The e-mail is neither tested nor printed.
    if (!emBranco(e.Rua() + e.Numero() + e.Complemento() + e.Bairro() + e.Cidade() + e.Estado().texto() + e.CEP().texto()))
        r << QStringLiteral(" Endereço        : ") + e.Rua() + QLatin1Char(' ') + e.Numero() + QLatin1Char(' ')
                + e.Complemento() + QStringLiteral(" - ") + e.Bairro() + QStringLiteral(" - ") + e.Cidade()
                + QStringLiteral(" - ") + e.Estado().texto() + QStringLiteral(" - ")
                // A postal code has eight digits: "#####\-##" would drop the last one.
                + FormatarMascara(QStringLiteral("#####\\-###;0; "), e.CEP().texto());
    const TgbContaBancaria& c = p.ContaBancaria;
    // The bank code alone decides: an agency or account number stored without a bank is not shown.
    if (!emBranco(c.Banco.Codigo()))
        r << QStringLiteral(" Banco/Ag./Conta : ") + c.Banco.Codigo() + QLatin1Char('-') + c.Banco.Digito()
                + QStringLiteral(" - ") + c.Banco.Nome() + QStringLiteral(" / ") + Aparar(c.CodigoAgencia())
                + QStringLiteral(" / ") + Aparar(c.NumeroConta()) + QLatin1Char('-') + Aparar(c.DigitoConta());
}

// Appends one title's block. Text and date lines drop out by themselves when empty, but valor
// always prints, so optional amounts are guarded at the call. ValorDocumento has no guard and
// shows even when zero.
void linhasTitulo(QStringList& r, const TgbTitulo& t)
{
    // The labels are UTF-8 literals with accented letters, hence fromUtf8; reading them as Latin-1
    // would garble words such as "número".
    const auto texto = [&r](const char* rotulo, const QString& valor) {
        if (!emBranco(valor))
            r << QString::fromUtf8(rotulo) + valor;
    };
    const auto data = [&r](const char* rotulo, const QDate& valor) {
        if (valor.isValid())
            r << QString::fromUtf8(rotulo) + DataBrasileira(valor);
    };
    const auto valor = [&r](const char* rotulo, const Currency& v) { r << QString::fromUtf8(rotulo) + ValorBrasileiro(v); };
    const Currency zero;

    r << QString() << QStringLiteral("Tipo ocorrência  : ") + textoOcorrencia(t.TipoOcorrencia);
    texto("Motivo rejeição  : ", t.MotivoRejeicaoComando());
    texto("Seu número       : ", t.SeuNumero());
    // The check digit is calculated only when the account asks for it with the value 1; otherwise
    // the bank's rule is not consulted and the number stands alone.
    if (!emBranco(t.NossoNumero()))
        r << QStringLiteral("Nosso número     : ") + t.NossoNumero()
                + (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1 ? QLatin1Char('-') + t.CalcularDigitoNossoNumero()
                                                                    : QString());
    texto("Carteira         : ", t.Carteira());
    texto("Número documento : ", t.NumeroDocumento());
    data("Data documento   : ", t.DataDocumento);
    data("Data vencimento  : ", t.DataVencimento);
    data("Data ocorrência  : ", t.DataOcorrencia);
    data("Data crédito     : ", t.DataCredito);
    valor("Valor documento  : ", t.ValorDocumento);
    if (t.ValorDespesaCobranca > zero)
        valor("Despesa cobrança : ", t.ValorDespesaCobranca);
    data("Abatimento até   : ", t.DataAbatimento);
    if (t.ValorAbatimento > zero)
        valor("Valor abatimento : ", t.ValorAbatimento);
    // The date changes the meaning of the amount: with DataDesconto it is labelled as a discount
    // per day up to that date, without it as a single total. The interest below follows the same
    // pattern with DataMoraJuros.
    if (t.ValorDesconto > zero) {
        if (t.DataDesconto.isValid()) {
            data("Desconto até     : ", t.DataDesconto);
            valor("Vr. desconto/dia : ", t.ValorDesconto);
        } else {
            valor("Valor desconto   : ", t.ValorDesconto);
        }
    }
    if (t.ValorMoraJuros > zero) {
        if (t.DataMoraJuros.isValid()) {
            data("Juros a partir de: ", t.DataMoraJuros);
            valor("Valor juros/dia  : ", t.ValorMoraJuros);
        } else {
            valor("Valor mora/juros : ", t.ValorMoraJuros);
        }
    }
    if (t.ValorOutrosCreditos > zero)
        valor("Outros acréscimos: ", t.ValorOutrosCreditos);
    if (t.ValorIOF > zero)
        valor("Valor IOF        : ", t.ValorIOF);
    // Shown only for a title with a credit date. For example, 100.00 with a charge of 2.50, a
    // discount of 5.00 and interest of 1.20 gives 93.70. Discount and interest enter once as
    // stored, even when labelled per day. ValorIOF is printed above but not part of the sum, while
    // ValorOutrasDespesas is subtracted without having a line of its own.
    if (t.DataCredito.isValid())
        valor("Valor do crédito : ", t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto
                                         + t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas);
    data("Protestar em     : ", t.DataProtesto);
    data("Baixar em        : ", t.DataBaixa);

    r << QStringLiteral("CEDENTE");
    linhasPessoa(r, t.Cedente);
    // Either half is enough to print the line, and the hyphen is always there: code 12345 without
    // a digit appears as "12345-".
    if (!emBranco(t.Cedente.CodigoCedente() + t.Cedente.DigitoCodigoCedente()))
        r << QStringLiteral(" Código cedente  : ") + Aparar(t.Cedente.CodigoCedente()) + QLatin1Char('-')
                + Aparar(t.Cedente.DigitoCodigoCedente());
    r << QStringLiteral("SACADO");
    linhasPessoa(r, t.Sacado);

    QString instrucoes;
    // All instructions become one list entry with line breaks inside, so an entry of the report is
    // not always one printed line.
    for (const QString& linha : t.Instrucoes())
        instrucoes += linha + QLatin1Char('\n');
    if (!emBranco(instrucoes))
        r << QStringLiteral("<INSTRUÇÕES>     :") << instrucoes;
    r << QString() << QString(80, QLatin1Char('-'));
}

} // namespace

// Builds the file heading and then one block per title in list order. It reads only the object,
// never the file on disk, and an empty batch gives just the heading.
QStringList TgbCobranca::GerarRelatorio() const
{
    // Both tables are indexed by the enum's numeric value, so their order must follow
    // TLayoutArquivo and TTipoMovimento; a value inserted in either enum needs its text at the
    // same place. Values past the last one are shown as "Outro", which keeps the index inside the
    // table.
    static const char* const layouts[] = {"CNAB240", "CNAB400", "Outro"};
    static const char* const movimentos[] = {"Remessa", "Retorno", "Remessa - Teste", "Retorno - Teste", "Outro"};
    QStringList r;
    r << QString(80, QLatin1Char('=')) << QString() << QStringLiteral("Nome do arquivo  : ") + NomeArquivo
      << QStringLiteral("Número do arquivo: ") + QString::number(NumeroArquivo)
      << QStringLiteral("Data do arquivo  : ") + DataHoraBrasileira(DataArquivo)
      << QStringLiteral("Layout do arquivo: ") + QLatin1String(layouts[LayoutArquivo <= laOutro ? LayoutArquivo : laOutro])
      << QStringLiteral("Tipo de movimento: ") + QLatin1String(movimentos[TipoMovimento <= tmOutro ? TipoMovimento : tmOutro])
      << QString() << QString(80, QLatin1Char('='));
    for (const TgbTitulo& t : Titulos)
        linhasTitulo(r, t);
    return r;
}

} // namespace kavro::banking
