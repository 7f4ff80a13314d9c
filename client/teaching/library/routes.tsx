import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { ScreenProps, ScreenPropsOf, ScreenTable } from "../../core/frame/RouteScreen";
import { ImportDetailScreen } from "../imports/ImportDetailScreen";
import { LibraryScreen } from "./LibraryScreen";
import { NewQuestionScreen } from "./NewQuestionScreen";
import { QuestionBankScreen } from "./QuestionBankScreen";
import { QuestionDetailScreen } from "./QuestionDetailScreen";

function QuestionsRoute({ navigate }: ScreenProps) {
  return <QuestionBankScreen api={useAppDeps().api} member={useMember()} navigate={navigate} />;
}

// Idempotency keys of creates: random, one per form submission.
export const newRequestKey = () => crypto.randomUUID();

function NewQuestionRoute({ navigate }: ScreenProps) {
  return (
    <NewQuestionScreen
      api={useAppDeps().api}
      member={useMember()}
      navigate={navigate}
      newKey={newRequestKey}
    />
  );
}

function QuestionRoute({ route, navigate, parent }: ScreenPropsOf<"question">) {
  return (
    <QuestionDetailScreen
      api={useAppDeps().api}
      member={useMember()}
      navigate={navigate}
      versionId={route.params.versionId}
      parent={parent}
    />
  );
}

function LibraryRoute({ navigate }: ScreenProps) {
  return (
    <LibraryScreen
      api={useAppDeps().api}
      member={useMember()}
      navigate={navigate}
      newKey={newRequestKey}
    />
  );
}

function ImportDetailRoute({ route, navigate, parent }: ScreenPropsOf<"importDetail">) {
  return (
    <ImportDetailScreen
      api={useAppDeps().api}
      member={useMember()}
      navigate={navigate}
      importId={route.params.importId}
      checking={route.params.checking === true}
      parent={parent}
    />
  );
}

/** The question bank, authoring, the library and its imports. */
export const questionRouteScreens: ScreenTable = {
  questions: QuestionsRoute,
  newQuestion: NewQuestionRoute,
  question: QuestionRoute,
  library: LibraryRoute,
  importDetail: ImportDetailRoute,
};
