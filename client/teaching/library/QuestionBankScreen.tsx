import { memo, useDeferredValue, useMemo, useState } from "react";
import type { Member } from "../../core/frame/member";
import { hasCapability } from "../../core/frame/member";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { SearchField } from "../../core/ui/SearchField";
import type { QuestionListEntry } from "../../core/service";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import {
  bankFilters,
  filterCounts,
  readWholeBank,
  searchable,
  visibleEntries,
  type BankFilter,
} from "./bankList";
import type { ApiSlice } from "../../core/service";
import { kindKey, levelName, stateKey, stateTone } from "./labels";

// Rows are added a page at a time, so a bank of thousands filters at typing speed.
export const ROWS_PER_PAGE = 50;

const filterKey = {
  all: "desktop.teacher.questions.filter.all",
  review: "desktop.teacher.questions.filter.review",
  draft: "desktop.teacher.questions.filter.draft",
  published: "desktop.teacher.questions.filter.published",
} as const;

export interface QuestionBankScreenProps {
  api: ApiSlice<{ teacherAuthoring: "questions" }>;
  member: Member;
  navigate: Navigate;
}

/** The school's question bank (route `questions`). */
export function QuestionBankScreen({ api, member, navigate }: QuestionBankScreenProps) {
  const { t } = useI18n();
  const read = useScreenRead(
    () =>
      readWholeBank((after) =>
        api.teacherAuthoring.questions(member.schoolId, after === null ? null : { after }),
      ),
    [api, member.schoolId],
  );
  return (
    <section className="vx-page vx-stack" data-testid="question-bank">
      <div className="vx-row">
        <div className="vx-stack-tight">
          <h1>{t("mobile.teacher.author.bank")}</h1>
          <p className="vx-muted">{t("desktop.teacher.questions.lead")}</p>
        </div>
        {hasCapability(member, "content.author") ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="new-question"
            onClick={() => navigate({ name: "newQuestion" })}
          >
            {t("desktop.frame.route.newQuestion")}
          </button>
        ) : null}
      </div>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(entries) => <BankList entries={entries} navigate={navigate} />}
      </ScreenReadView>
    </section>
  );
}

function BankList({ entries, navigate }: { entries: QuestionListEntry[]; navigate: Navigate }) {
  const { t, locale } = useI18n();
  const [filter, setFilter] = useState<BankFilter>("all");
  const [query, setQuery] = useState("");
  const [pages, setPages] = useState(1);
  const deferredQuery = useDeferredValue(query);
  const labels = useRowLabels();
  const counts = useMemo(() => filterCounts(entries), [entries]);
  const prepared = useMemo(
    () => searchable(entries, (type) => t(kindKey[type] ?? kindKey.single_choice), locale),
    [entries, t, locale],
  );
  const visible = useMemo(
    () => visibleEntries(prepared, filter, deferredQuery, locale),
    [prepared, filter, deferredQuery, locale],
  );
  const shown = visible.slice(0, pages * ROWS_PER_PAGE);

  const choose = (next: BankFilter) => {
    setFilter(next);
    setPages(1);
  };

  return (
    <div className="vx-stack">
      <SearchField
        label={t("desktop.teacher.questions.search")}
        id="question-search"
        testId="question-search"
        value={query}
        onChange={(value) => {
          setQuery(value);
          setPages(1);
        }}
      />
      <div className="vx-cluster" role="group" aria-label={t("mobile.teacher.grading.filter")}>
        <span className="vx-muted" aria-hidden="true">
          {t("mobile.teacher.grading.filter")}
        </span>
        {bankFilters.map((f) => (
          <button
            key={f}
            type="button"
            className="vx-chip vx-filter-chip"
            aria-pressed={filter === f}
            data-testid={`question-filter-${f}`}
            onClick={() => choose(f)}
          >
            {t("desktop.teacher.questions.filterCount", {
              label: t(filterKey[f]),
              count: counts[f],
            })}
          </button>
        ))}
      </div>
      {visible.length === 0 ? (
        <p className="vx-muted" data-testid="question-bank-empty">
          {t("mobile.teacher.author.empty")}
        </p>
      ) : (
        <>
          <p className="vx-muted" role="status" data-testid="question-count">
            {t("desktop.teacher.questions.showing", { shown: shown.length, total: visible.length })}
          </p>
          <ul className="vx-list" aria-label={t("mobile.teacher.author.bank")}>
            {shown.map((entry) => (
              <BankRow key={entry.questionId} entry={entry} labels={labels} navigate={navigate} />
            ))}
          </ul>
          {shown.length < visible.length ? (
            <button
              type="button"
              className="vx-button vx-button--secondary"
              data-testid="question-more"
              onClick={() => setPages((n) => n + 1)}
            >
              {t("desktop.teacher.questions.more")}
            </button>
          ) : null}
        </>
      )}
    </div>
  );
}

interface RowLabels {
  kind: (type: QuestionListEntry["type"]) => string;
  state: (state: QuestionListEntry["latestState"]) => string;
  level: (level: number) => string;
  retired: string;
}

// The few label texts rows share, formatted once per language rather than once per row.
function useRowLabels(): RowLabels {
  const { t } = useI18n();
  return useMemo(() => {
    const cache = new Map<string, string>();
    const once = (key: string, make: () => string) => {
      let text = cache.get(key);
      if (text === undefined) {
        text = make();
        cache.set(key, text);
      }
      return text;
    };
    return {
      kind: (type) => once(`k:${type}`, () => t(kindKey[type] ?? kindKey.single_choice)),
      state: (state) => once(`s:${state}`, () => t(stateKey[state] ?? stateKey.draft)),
      level: (level) =>
        once(`l:${level}`, () => t("mobile.practice.classLevel", { level: levelName(level) })),
      retired: t("desktop.teacher.questions.retiredTag"),
    };
  }, [t]);
}

// Rows stay mounted across filter changes when they are still shown; only their list changes.
const BankRow = memo(function BankRow({
  entry,
  labels,
  navigate,
}: {
  entry: QuestionListEntry;
  labels: RowLabels;
  navigate: Navigate;
}) {
  return (
    <li>
      <button
        type="button"
        className="vx-list-row"
        data-testid={`question-${entry.questionId}`}
        onClick={() => navigate({ name: "question", params: { versionId: entry.latestVersionId } })}
      >
        <span className="vx-list-row__main">
          <span className="vx-list-row__title vx-clamp-2">{entry.stem}</span>
          <span className="vx-muted">
            {labels.kind(entry.type)} · {labels.level(entry.classLevel)}
          </span>
        </span>
        {entry.retired ? (
          <span className="vx-chip" data-tone="neutral">
            {labels.retired}
          </span>
        ) : null}
        <span className="vx-chip" data-tone={stateTone[entry.latestState]}>
          {labels.state(entry.latestState)}
        </span>
      </button>
    </li>
  );
});
