import { useI18n } from "../../core/i18n/I18nProvider";
import { kindLabelKey } from "../library/labels";
import type { PaperSection } from "./paperQuestions";

/** Section heading with its choice rule, as the paper states it. */
export function SectionHeading({ section }: { section: PaperSection }) {
  const { t } = useI18n();
  return (
    <h3 className="vx-paper-section">
      {t("exam.choice.section", { section: section.sectionId })}
      {section.choice ? (
        <span className="vx-muted">
          {" · "}
          {t("exam.choice.rule", section.choice)}
        </span>
      ) : null}
    </h3>
  );
}

/** The paper's questions in order, with their type and marks, so nothing is published unseen. */
export function PaperQuestions({ sections }: { sections: readonly PaperSection[] }) {
  const { t } = useI18n();
  return (
    <section
      className="vx-stack-tight"
      aria-labelledby="paper-review-questions-title"
      data-testid="paper-review-questions"
    >
      <h3 id="paper-review-questions-title">{t("desktop.teacher.papers.questions")}</h3>
      {sections.map((section, i) => (
        <div key={`${section.sectionId}-${i}`} className="vx-stack-tight">
          <SectionHeading section={section} />
          <ol className="vx-paper-questions">
            {section.questions.map((q) => (
              <li
                key={q.number}
                value={q.number}
                className="vx-paper-question"
                data-testid={`paper-question-${q.number}`}
              >
                {/* Two lines each here; the print preview has every word. */}
                <span className="vx-authored vx-clamp-2">{q.content.stem}</span>
                <span className="vx-muted">
                  {" · "}
                  {t(kindLabelKey(q.content.body.type))}
                  {" · "}
                  {t("desktop.teacher.library.marks", { count: q.marks })}
                </span>
              </li>
            ))}
          </ol>
        </div>
      ))}
    </section>
  );
}
