import { useI18n } from "../i18n/I18nProvider";
import type { Role } from "../frame/member";
import { FeedbackNotes } from "./FeedbackNotes";
import type { ClipboardWriter } from "./FeedbackNotes";
import { HELP_TOPICS, helpSections } from "./help";

export interface HelpScreenProps {
  role: Role;
  clipboard?: ClipboardWriter;
  now?: () => number;
}

export function HelpScreen({ role, clipboard, now }: HelpScreenProps) {
  const { t, text } = useI18n();
  return (
    <section className="vx-page vx-stack vx-help" data-density="compact" data-testid="help">
      <h1>{t("help.title")}</h1>
      <p className="vx-muted vx-prose">{t("help.lead")}</p>
      {helpSections(role).map((section) => (
        <section
          key={section}
          className="vx-card vx-stack-tight"
          data-testid={`help-section-${section}`}
          aria-labelledby={`vx-help-${section}`}
        >
          <h2 id={`vx-help-${section}`}>{text(`help.${section}.title`)}</h2>
          <dl className="vx-help__topics">
            {HELP_TOPICS[section].map((topic) => (
              <div key={topic} className="vx-help__topic">
                <dt>{text(`help.${section}.${topic}.q`)}</dt>
                <dd>{text(`help.${section}.${topic}.a`)}</dd>
              </div>
            ))}
          </dl>
        </section>
      ))}
      <section
        className="vx-card vx-stack-tight"
        data-testid="help-support"
        aria-labelledby="vx-help-support"
      >
        <h2 id="vx-help-support">{t("help.support.title")}</h2>
        <p className="vx-prose">{t("help.support.body")}</p>
      </section>
      <FeedbackNotes clipboard={clipboard} now={now} />
    </section>
  );
}
