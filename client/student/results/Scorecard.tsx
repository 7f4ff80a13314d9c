import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import { chapterLabel } from "../../shared/chapterLabels";
import type { ScoreRow, Scorecard as Card } from "./scorecard";

function ScoreTable({
  captionKey,
  rows,
  labelOf,
  testId,
}: {
  captionKey: MessageKey;
  rows: readonly ScoreRow[];
  labelOf(key: string): string;
  testId: string;
}) {
  const { t } = useI18n();
  return (
    <table className="vx-table" data-testid={testId}>
      <caption>{t(captionKey)}</caption>
      <thead>
        <tr>
          <th scope="col">{t("practice.scorecard.part")}</th>
          <th scope="col">{t("practice.scorecard.marks")}</th>
          <th scope="col">{t("practice.scorecard.selfCheck")}</th>
          <th scope="col">{t("practice.scorecard.unanswered")}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.key}>
            <th scope="row">{labelOf(row.key)}</th>
            <td>
              {row.max > 0
                ? t("practice.scorecard.row", { awarded: row.awarded, max: row.max })
                : "—"}
            </td>
            <td>{row.selfCheckMax > 0 ? row.selfCheckMax : "—"}</td>
            <td>{row.unanswered}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** The scorecard of a practice result: marks by section, chapter and question type. */
export function Scorecard({ card }: { card: Card }) {
  const { t } = useI18n();
  return (
    <section
      className="vx-card vx-stack-tight"
      data-testid="scorecard"
      aria-labelledby="vx-scorecard"
    >
      <h2 id="vx-scorecard">{t("practice.scorecard.title")}</h2>
      {card.weakestChapter !== null ? (
        <p data-testid="scorecard-next">
          {t("practice.scorecard.next", { chapter: chapterLabel(card.weakestChapter) })}
        </p>
      ) : null}
      {card.bySection.length > 1 ? (
        <ScoreTable
          captionKey="practice.scorecard.bySection"
          rows={card.bySection}
          labelOf={(key) => t("practice.scorecard.section", { section: key })}
          testId="scorecard-sections"
        />
      ) : null}
      <ScoreTable
        captionKey="practice.scorecard.byChapter"
        rows={card.byChapter}
        labelOf={chapterLabel}
        testId="scorecard-chapters"
      />
      <ScoreTable
        captionKey="practice.scorecard.byType"
        rows={card.byType}
        labelOf={(key) => t(`admin.questions.kind.${key}` as MessageKey)}
        testId="scorecard-types"
      />
    </section>
  );
}
