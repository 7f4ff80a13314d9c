import { useMemo } from "react";
import { useMember } from "../../core/frame/member";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { PracticeOptions } from "../../core/service/catalogue/student";
import { useApi } from "../../core/service/useApi";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { chapterLabel } from "../../shared/chapterLabels";
import { ContinuePracticeCard } from "./ContinuePracticeCard";
import {
  classLevelText,
  modeRows,
  nothingToPractise,
  offeredChapters,
  offeredTypes,
  weakChapterSet,
} from "./options";
import { PastPractice } from "./PastPractice";
import { StartError } from "./StartError";
import { openAttempt, startPractice, type PracticeChoice } from "./startPractice";

type Calls = { student: "practiceOptions" | "startPractice" | "attemptHistory" };

function PracticeRow({
  testId,
  title,
  detail,
  status,
  disabled,
  onOpen,
}: {
  testId: string;
  title: string;
  detail: string;
  status?: string;
  disabled: boolean;
  onOpen?: () => void;
}) {
  return (
    <li>
      <button
        type="button"
        className="vx-card vx-practice-row"
        data-testid={testId}
        disabled={disabled}
        onClick={onOpen}
      >
        <span className="vx-practice-row__title">{title}</span>
        <span className="vx-muted">{detail}</span>
        {status ? <span className="vx-chip">{status}</span> : null}
      </button>
    </li>
  );
}

function PracticeOptionsView({
  options,
  busy,
  onStart,
}: {
  options: PracticeOptions;
  busy: boolean;
  onStart(choice: PracticeChoice): void;
}) {
  const { t } = useI18n();
  const chapters = offeredChapters(options);
  const types = offeredTypes(options);
  const weak = weakChapterSet(options);
  return (
    <div className="vx-stack">
      <div>
        <span className="vx-chip">
          {t("mobile.practice.classLevel", { level: classLevelText(options.classLevel) })}
        </span>
      </div>
      {nothingToPractise(options) ? (
        <p className="vx-notice vx-notice--warning" role="note" data-testid="practice-empty">
          {t("student.practice.nothingYet")}
        </p>
      ) : null}
      <section className="vx-stack-tight" aria-labelledby="vx-practice-modes">
        <h2 id="vx-practice-modes">{t("mobile.practice.modeTitle")}</h2>
        <ul className="vx-stack-tight vx-plain-list" data-testid="practice-modes">
          {modeRows(options).map((row) => (
            <PracticeRow
              key={row.mode}
              testId={row.testId}
              title={t(row.titleKey)}
              detail={t(row.blockedKey ?? row.detailKey)}
              status={row.blockedKey ? t("student.practice.notYet") : undefined}
              disabled={busy || row.blockedKey !== null}
              onOpen={() => onStart({ mode: row.mode })}
            />
          ))}
        </ul>
      </section>
      {types.length > 0 ? (
        <section className="vx-stack-tight" aria-labelledby="vx-practice-types">
          <h2 id="vx-practice-types" className="vx-row">
            {t("mobile.practice.byType")} <span className="vx-chip">{types.length}</span>
          </h2>
          <ul className="vx-grid vx-plain-list" data-testid="practice-types">
            {types.map((type) => (
              <PracticeRow
                key={type}
                testId={`practice-type-${type}`}
                title={t(`practice.type.${type}`)}
                detail={t("mobile.practice.typeDetail")}
                disabled={busy}
                onOpen={() => onStart({ mode: "question_type", responseTypes: [type] })}
              />
            ))}
          </ul>
        </section>
      ) : null}
      {chapters.length > 0 ? (
        <section className="vx-stack-tight" aria-labelledby="vx-practice-chapters">
          <h2 id="vx-practice-chapters" className="vx-row">
            {t("mobile.practice.chapters")} <span className="vx-chip">{chapters.length}</span>
          </h2>
          <ul className="vx-stack-tight vx-plain-list" data-testid="practice-chapters">
            {chapters.map((key) => (
              <PracticeRow
                key={key}
                testId={`practice-chapter-${key}`}
                title={t("mobile.practice.chapter", { chapter: chapterLabel(key) })}
                detail={t(
                  weak.has(key) ? "mobile.practice.weakBadge" : "mobile.practice.chapterDetail",
                )}
                disabled={busy}
                onOpen={() => onStart({ mode: "chapter", chapterKeys: [key] })}
              />
            ))}
          </ul>
        </section>
      ) : null}
    </div>
  );
}

/** The practice route (`practice`). */
export function PracticeScreen({ navigate }: { navigate: Navigate }) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const { schoolId } = useMember();
  const deps = useMemo(() => ({ api, schoolId }), [api, schoolId]);
  const runner = useActionRunner();
  const options = useScreenRead(() => api.student.practiceOptions(schoolId), [api, schoolId], {
    remember: "student.practice.options",
  });

  const start = async (choice: PracticeChoice) => {
    const res = await runner.run(() => startPractice(deps, choice));
    if (res?.ok) openAttempt(navigate, res.value);
  };

  return (
    <section className="vx-page vx-stack" data-testid="practice">
      <header className="vx-stack-tight">
        <h1>{t("mobile.practice.title")}</h1>
        <p className="vx-muted">{t("mobile.practice.heroBody")}</p>
      </header>
      <StartError error={runner.error} />
      {runner.busy ? (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      ) : null}
      <ContinuePracticeCard navigate={navigate} />
      <ScreenReadView state={options.state} reload={options.reload}>
        {(value) => (
          <PracticeOptionsView options={value} busy={runner.busy} onStart={(c) => void start(c)} />
        )}
      </ScreenReadView>
      <PastPractice deps={deps} navigate={navigate} />
    </section>
  );
}
